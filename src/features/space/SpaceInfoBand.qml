import QtQuick
import TarvoTV

// The band over the bottom of a map or a picture loop: a dark gradient under its rows.
Item {
    id: band
    default property alias rows: column.data
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: column.implicitHeight + 24 + 16

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.9) }
        }
    }
    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 16
        spacing: 4
    }
}
