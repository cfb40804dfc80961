pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Space

// The satellites map: every satellite once a second, the chosen one's next 94 minutes, its name,
// height, ground speed and text in the band. Right: the next satellite; Up and Down: zoom. A click
// takes the next satellite, the wheel zooms.
FocusScope {
    id: panel
    objectName: "satellitesPanel"

    required property SatellitesState sats
    property string mapUrl: ""

    Keys.onPressed: (event) => {
        const next = panel.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
        if (panel.sats.status !== "ready") return
        if (event.key === next) { panel.sats.next(); event.accepted = true }
        else if (event.key === Qt.Key_Up) { panel.sats.zoomBy(1); event.accepted = true }
        else if (event.key === Qt.Key_Down) { panel.sats.zoomBy(-1); event.accepted = true }
    }

    Rectangle { anchors.fill: parent; color: "black" }
    SpaceSpinner { anchors.centerIn: parent; visible: panel.sats.status === "loading" }
    SpaceMessage { objectName: "satsUnavailable"; visible: panel.sats.status === "empty"; key: "sats_unavailable" }

    SpaceMapItem {
        id: map
        objectName: "satsMap"
        visible: panel.sats.status === "ready"
        anchors.fill: parent
        satellites: panel.sats
        mapUrl: panel.mapUrl
        MouseArea {
            anchors.fill: parent
            onClicked: { panel.forceActiveFocus(); panel.sats.next() }
            onWheel: (wheel) => panel.sats.zoomBy(wheel.angleDelta.y > 0 ? 1 : -1)
        }
    }
    SpaceInfoBand {
        visible: map.visible
        Row {
            spacing: 12
            StyledText {
                objectName: "satsName"
                text: panel.sats.name
                textStyle: TarvoType.displaySmall
                color: "white"
            }
            StyledText {
                objectName: "satsFigures"
                text: panel.sats.figures
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
        }
        StyledText {
            width: Math.min(parent.width, 760)
            visible: text !== ""
            text: panel.sats.blurb
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        SpaceFootRow { credit: panel.sats.credit; hintKey: "sats_hint"; position: panel.sats.position }
    }
}
