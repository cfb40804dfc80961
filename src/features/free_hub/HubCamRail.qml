pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// One city's live cameras on the live cameras' page: the city's name, the cameras' credit and
// "View all" when it holds more than it shows, then its first 20 cameras in rows of `columns`.
Column {
    id: rail
    objectName: "hubCamRail_" + cityId

    required property string cityId
    required property string name
    required property string credit
    required property string viewAll
    required property QtObject cams
    property int columns: 5

    signal play(string cityId, int source)
    signal viewAllRequested(string cityId)

    spacing: 10

    Item {
        x: 16
        width: rail.width - 32
        height: 40
        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            StyledText {
                objectName: "hubCamRailName"
                text: rail.name
                textStyle: TarvoType.titleMedium
                color: "white"
                elide: Text.ElideRight
                width: Math.min(implicitWidth, rail.width * 0.45)
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                objectName: "hubCamRailCredit"
                visible: rail.credit !== ""
                text: rail.credit
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                elide: Text.ElideRight
                width: Math.max(0, Math.min(implicitWidth, rail.width * 0.55 - 260))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HubViewAllPill {
            objectName: "hubCamViewAll_" + rail.cityId
            visible: rail.viewAll !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: rail.viewAll
            onSelect: rail.viewAllRequested(rail.cityId)
        }
    }

    Grid {
        id: grid
        x: 16
        columns: rail.columns
        spacing: 12
        readonly property real cellWidth: (rail.width - 32 - (rail.columns - 1) * 12) / rail.columns
        Repeater {
            model: rail.cams
            HubCamCard {
                id: camCard
                objectName: "hubCam_" + rail.cityId + "_" + source
                width: grid.cellWidth
                height: 150
                onSelect: rail.play(rail.cityId, camCard.source)
            }
        }
    }
}
