pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Space

// World watch: the natural events on the map, one highlighted at a time (the next every 8 s)
// and described in the band, with the planetary Kp index. Right: the next event; Up and Down:
// zoom. A click takes the next event, the wheel zooms.
FocusScope {
    id: panel
    objectName: "worldWatchPanel"

    required property WorldWatchState watch
    property string mapUrl: ""

    Keys.onPressed: (event) => {
        const next = panel.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
        if (event.key === next) { panel.watch.step(); event.accepted = true }
        else if (event.key === Qt.Key_Up) { panel.watch.zoomBy(1); event.accepted = true }
        else if (event.key === Qt.Key_Down) { panel.watch.zoomBy(-1); event.accepted = true }
    }

    Rectangle { anchors.fill: parent; color: "black" }
    SpaceSpinner { anchors.centerIn: parent; visible: panel.watch.status === "loading" }
    SpaceMessage { objectName: "watchUnavailable"; visible: panel.watch.status === "empty"; key: "ww_unavailable" }

    SpaceMapItem {
        id: map
        objectName: "watchMap"
        visible: panel.watch.status === "ready"
        anchors.fill: parent
        watch: panel.watch
        mapUrl: panel.mapUrl
        MouseArea {
            anchors.fill: parent
            onClicked: { panel.forceActiveFocus(); panel.watch.step() }
            onWheel: (wheel) => panel.watch.zoomBy(wheel.angleDelta.y > 0 ? 1 : -1)
        }
    }
    SpaceInfoBand {
        visible: map.visible
        Item {
            width: parent.width
            height: tags.height
            Row {
                id: tags
                anchors.left: parent.left
                spacing: 8
                Rectangle {
                    visible: tagText.text !== ""
                    radius: 4
                    color: panel.watch.kindColour
                    width: tagText.implicitWidth + 12
                    height: tagText.implicitHeight + 4
                    StyledText { id: tagText; anchors.centerIn: parent; text: panel.watch.label; textStyle: TarvoType.labelSmall; font.weight: Font.Black; color: "white" }
                }
                StyledText {
                    objectName: "watchKind"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.tr(panel.watch.kindKey, Strings.revision)
                    textStyle: TarvoType.labelSmall
                    font.letterSpacing: 1.2
                    color: TarvoColors.textSecondary
                }
                Rectangle {
                    visible: panel.watch.tsunami
                    radius: 4
                    color: SpaceLook.tsunami
                    width: tsu.implicitWidth + 12
                    height: tsu.implicitHeight + 4
                    StyledText { id: tsu; anchors.centerIn: parent; text: Strings.tr("ww_tsunami", Strings.revision); textStyle: TarvoType.labelSmall; font.weight: Font.Black; color: "white" }
                }
            }
            StyledText {
                objectName: "watchKp"
                visible: panel.watch.hasKp
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: panel.watch.kp
                textStyle: TarvoType.labelSmall
                color: panel.watch.storm ? SpaceLook.storm : TarvoColors.textTertiary
            }
        }
        StyledText {
            objectName: "watchTitle"
            width: parent.width
            text: panel.watch.title
            textStyle: TarvoType.titleLarge
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        StyledText {
            width: parent.width
            visible: text !== ""
            text: panel.watch.detail
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        SpaceFootRow { credit: panel.watch.footer; position: panel.watch.position }
    }
}
