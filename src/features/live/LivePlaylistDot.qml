import QtQuick
import TarvoTV

// A playlist's marker: its number icon in its colour, else a ring filled when selected.
Item {
    id: root
    property string playlistId: ""
    property bool selected: false
    implicitWidth: 24
    implicitHeight: 24

    PlaylistMarkModel { id: mark; playlistId: root.playlistId }

    TarvoIcon {
        anchors.centerIn: parent
        visible: mark.icon !== ""
        name: mark.icon
        size: 18
        color: mark.colour
    }
    Rectangle {
        anchors.centerIn: parent
        visible: mark.icon === ""
        width: 12
        height: 12
        radius: 6
        border.width: 2
        border.color: mark.colour
        color: root.selected ? mark.colour : "transparent"
    }
}
