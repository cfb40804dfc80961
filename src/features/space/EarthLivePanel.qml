pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Space

// Earth live: the latest pictures as a loop (a GOES frame every 650 ms, an EPIC one every 4 s),
// blurred behind and whole in front. Up and Down change the view, Right steps a frame, OK
// pauses. The mouse: a click pauses, the wheel changes the view.
FocusScope {
    id: panel
    objectName: "earthLivePanel"

    required property EarthLiveState earth

    Keys.onPressed: (event) => {
        if (event.isAutoRepeat) return
        const next = panel.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
        if (event.key === Qt.Key_Up) { panel.earth.previousView(); event.accepted = true }
        else if (event.key === Qt.Key_Down) { panel.earth.nextView(); event.accepted = true }
        else if (event.key === next) { panel.earth.nextFrame(); event.accepted = true }
        else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            panel.earth.togglePause(); event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: "black" }
    SpaceSpinner { anchors.centerIn: parent; visible: panel.earth.status === "loading" }
    SpaceMessage { objectName: "earthUnavailable"; visible: panel.earth.status === "empty"; key: "earth_live_unavailable" }

    Item {
        id: loop
        objectName: "earthLoop"
        visible: panel.earth.status === "ready"
        anchors.fill: parent
        // The previous picture stays until the next one is ready, so the loop never flashes.
        GaplessImage {
            anchors.fill: parent
            url: panel.earth.frameUrl
            fillMode: Image.PreserveAspectCrop
            decodeWidth: 160
            opacity: 0.55
        }
        GaplessImage {
            id: frame
            objectName: "earthFrame"
            anchors.fill: parent
            url: panel.earth.frameUrl
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { panel.forceActiveFocus(); panel.earth.togglePause() }
            onWheel: (wheel) => { if (wheel.angleDelta.y > 0) panel.earth.previousView(); else panel.earth.nextView() }
        }
        Rectangle {
            objectName: "earthPaused"
            visible: panel.earth.paused
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 24
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.4)
            width: pausedText.implicitWidth + 24
            height: pausedText.implicitHeight + 12
            StyledText { id: pausedText; anchors.centerIn: parent; text: Strings.tr("paused", Strings.revision); textStyle: TarvoType.labelSmall; color: "white" }
        }
    }
    SpaceInfoBand {
        visible: loop.visible
        Row {
            spacing: 12
            StyledText { objectName: "earthTitle"; text: Strings.tr(panel.earth.titleKey, Strings.revision); textStyle: TarvoType.displaySmall; color: "white" }
            StyledText { objectName: "earthTime"; anchors.bottom: parent.bottom; text: panel.earth.timeLabel; textStyle: TarvoType.bodyMedium; color: TarvoColors.textSecondary }
        }
        StyledText { objectName: "earthSubtitle"; text: panel.earth.subtitle; textStyle: TarvoType.bodyMedium; color: TarvoColors.textSecondary }
        SpaceFootRow { credit: panel.earth.credit; hintKey: "earth_live_hint"; position: panel.earth.position }
    }
}
