import QtQuick
import TarvoTV

// A row of the playlist picker below the playlists: an icon and a label.
TarvoFocusable {
    id: root
    property string iconName: ""
    property string label: ""
    implicitHeight: 48
    borderRadius: TarvoRadii.card

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: root.focused || root.hovered ? TarvoColors.bgTertiary : "transparent"
        Row {
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            spacing: TarvoSpacing.sm
            TarvoIcon { anchors.verticalCenter: parent.verticalCenter; name: root.iconName; size: 20 }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                text: root.label
            }
        }
    }
}
