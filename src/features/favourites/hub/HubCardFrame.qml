pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The shared focus frame of hub cards: the face clipped to its corners, grown to 1.04 with an
// accent glow and a 3 px border while focused.
Item {
    id: frame

    property bool focused: false
    property real radius: TarvoRadii.card
    property real focusedScale: 1.04
    property color highlight: "white"
    default property alias face: clipBox.data

    scale: frame.focused ? frame.focusedScale : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    // Stands in for the accent shadow (blur 14) around the focused face.
    Repeater {
        model: frame.focused ? 3 : 0
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(1 + index * 4)
            radius: frame.radius + 1 + index * 4
            color: TarvoColors.withAlpha(TarvoColors.accent, 0.45 / (index + 2))
        }
    }
    Rectangle {
        id: clipBox
        anchors.fill: parent
        radius: frame.radius
        clip: true
        color: TarvoColors.bgPrimary
    }
    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: "transparent"
        border.width: 3
        border.color: frame.focused ? frame.highlight : "transparent"
    }
}
