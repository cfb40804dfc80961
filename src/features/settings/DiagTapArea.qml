import QtQuick
import TarvoTV.Settings

// Wraps the version line: every tap or click on it, its empty parts included, counts towards
// revealing the diagnostics switch. The line itself takes no focus, so only pointer taps count.
Item {
    id: area
    objectName: "diagTapArea"

    required property PlaybackDiagTileState diag
    default property alias content: holder.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    MouseArea {
        anchors.fill: parent
        onClicked: area.diag.noteTap()
    }
}
