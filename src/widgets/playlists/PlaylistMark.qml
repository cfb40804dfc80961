import QtQuick
import TarvoTV

// The coloured badge that tells playlists apart: a ring in the playlist's colour holding its
// icon, or a disc when it has none. A blank id is an empty box of no size.
Item {
    id: root
    property string playlistId: ""
    property real size: 14

    readonly property alias colour: mark.colour
    readonly property alias icon: mark.icon

    PlaylistMarkModel { id: mark; playlistId: root.playlistId }

    implicitWidth: mark.empty ? 0 : size + 8
    implicitHeight: implicitWidth
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        visible: !mark.empty
        radius: width / 2
        color: TarvoColors.playlistMarkFill
        border.width: 1.5
        border.color: Qt.rgba(mark.colour.r, mark.colour.g, mark.colour.b, 0.9)

        Rectangle {
            objectName: "markDisc"
            anchors.centerIn: parent
            visible: mark.icon === ""
            width: 0.72 * root.size
            height: width
            radius: width / 2
            color: mark.colour
        }
        TarvoIcon {
            objectName: "markIcon"
            anchors.centerIn: parent
            visible: mark.icon !== ""
            name: mark.icon
            size: root.size
            color: mark.colour
        }
    }
}
