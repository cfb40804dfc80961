import QtQuick
import TarvoTV

// The header's playlist box: the active playlist's marker, name and the number of playlists.
TarvoFocusable {
    id: root
    property string playlistId: ""
    property string name: ""
    property string countText: ""

    borderRadius: TarvoRadii.card

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: TarvoColors.bgPrimary
        border.width: 1
        border.color: TarvoColors.bgTertiary

        LivePlaylistDot {
            id: dot
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            playlistId: root.playlistId
            selected: true
        }
        Column {
            anchors.left: dot.right
            anchors.leftMargin: TarvoSpacing.xs
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                objectName: "switcherName"
                width: parent.width
                elide: Text.ElideRight
                textStyle: TarvoType.bodyMedium
                font.weight: Font.Bold
                color: "white"
                text: root.name !== "" ? root.name : Strings.tr("playlists", Strings.revision)
            }
            StyledText {
                objectName: "switcherCount"
                width: parent.width
                elide: Text.ElideRight
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                text: root.countText
            }
        }
        TarvoIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            name: "expand_more"
            size: 20
        }
    }
}
