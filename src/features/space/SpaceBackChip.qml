import QtQuick
import TarvoTV

// The round back button of the space hub's full-screen view.
TarvoFocusable {
    id: chip
    objectName: "spaceBackChip"

    showRing: false
    borderRadius: 21
    width: 42
    height: 42

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.4)
        border.width: chip.focused ? 3 : 1
        border.color: Qt.rgba(1, 1, 1, chip.focused ? 1 : 0.24)
        TarvoIcon {
            anchors.centerIn: parent
            name: "arrow_back"
            size: 26
            color: "white"
            mirrorsRightToLeft: true
        }
    }
}
