import QtQuick
import QtQuick.Controls
import TarvoTV

// A round 48 px button over the video: a white icon on a dark veil, its label as tooltip.
TarvoFocusable {
    id: root
    property string iconName: ""
    property string label: ""

    width: 48
    height: 48
    borderRadius: 24
    showRing: true
    ToolTip.visible: hovered || focused
    ToolTip.text: label

    Rectangle {
        width: 48
        height: 48
        radius: 24
        color: Qt.rgba(0, 0, 0, 0.4)
        TarvoIcon { anchors.centerIn: parent; name: root.iconName; size: 24; color: "white" }
    }
}
