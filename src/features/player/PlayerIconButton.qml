pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV

// A round icon button of the player's bars. Disabled (no action given) it cannot take focus,
// ignores taps and draws its icon in the tertiary text colour. With a `leftAction`, Left runs
// that instead of moving focus; the other arrows go on to the screen's directional move.
TarvoFocusable {
    id: button
    property string icon: ""
    property string tooltip: ""
    property real iconSize: 24
    // Empty for white.
    property color iconColor: "white"
    property var leftAction: null

    readonly property real diameter: iconSize + 16

    showRing: false
    borderRadius: diameter / 2
    activeFocusOnTab: enabled
    implicitWidth: diameter
    implicitHeight: diameter

    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip

    Keys.onLeftPressed: (event) => {
        if (typeof button.leftAction === "function") {
            button.leftAction()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    Item {
        width: button.diameter
        height: button.diameter
        // A soft accent halo standing in for the glow (14 px blur, 1 px spread).
        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(1 + index * 4)
                radius: width / 2
                color: TarvoColors.withAlpha(TarvoColors.accent, 0.55 / (index + 2))
                opacity: button.focused ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            }
        }
        Rectangle {
            objectName: "iconButtonFace"
            anchors.fill: parent
            radius: width / 2
            color: button.focused ? TarvoColors.withAlpha("white", 0.14) : "transparent"
            border.width: 2.5
            border.color: button.focused ? "white" : "transparent"
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
        TarvoIcon {
            anchors.centerIn: parent
            name: button.icon
            size: button.iconSize
            color: button.enabled ? button.iconColor : TarvoColors.textTertiary
        }
    }
}
