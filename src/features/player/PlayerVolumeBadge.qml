import QtQuick
import TarvoTV

// The on-screen volume: an icon, a bar filled to the level and the level as a number, on a dark pill.
Rectangle {
    id: badge
    // What the engine plays at: 0 while muted.
    property int level: 0

    objectName: "playerVolumeBadge"
    implicitWidth: row.implicitWidth + 2 * TarvoSpacing.lg
    implicitHeight: row.implicitHeight + 20
    radius: TarvoRadii.pill
    color: Qt.rgba(0, 0, 0, 0.72)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TarvoSpacing.md
        TarvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: badge.level === 0 ? "volume_off" : badge.level < 50 ? "volume_down" : "volume_up"
            size: 26
            color: "white"
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.25)
            Rectangle {
                width: parent.width * badge.level / 100
                height: parent.height
                radius: parent.radius
                color: "white"
            }
        }
        StyledText {
            objectName: "playerVolumeLevel"
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: "white"
            text: badge.level
        }
    }
}
