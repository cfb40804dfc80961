pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The focusable wrapper every interactive element is built on. Behaviour (keys, focus,
// reveal) is in FocusableBase; this file draws the ring, the hover fill, the glow and zoom,
// and turns pointer input into the same actions.
FocusableBase {
    id: root

    // function(focused) -> Component or null; null shows the default children instead.
    property var builder: null
    property real borderRadius: TarvoRadii.card
    property bool glow: false
    property bool showRing: true
    property real insets: 0
    property real leftInset: insets
    property real topInset: insets
    property real rightInset: insets
    property real bottomInset: insets
    // The active palette's accent; the glow uses it at alpha 0.55.
    property color accentColor: TarvoColors.accent
    // A click also moves the keyboard focus here; off where the keys keep their own place
    // (the on-screen keyboard, whose clicked keys type without moving the remote's cursor).
    property bool focusOnClick: true

    default property alias content: body.data

    readonly property bool hoverOnly: hovered && !focused
    readonly property Item shownContent: built.item ? built.item : (body.children.length > 0 ? body.children[0] : null)

    // Sized by the content's implicit size, or by its fixed size when it has none.
    implicitWidth: (shownContent ? (shownContent.implicitWidth > 0 ? shownContent.implicitWidth : shownContent.width) : 0)
                   + leftInset + rightInset
    implicitHeight: (shownContent ? (shownContent.implicitHeight > 0 ? shownContent.implicitHeight : shownContent.height) : 0)
                    + topInset + bottomInset

    Item {
        id: zoom
        anchors.fill: parent
        anchors.leftMargin: root.leftInset
        anchors.topMargin: root.topInset
        anchors.rightMargin: root.rightInset
        anchors.bottomMargin: root.bottomInset
        // The zoom is drawn only; the layout (and the focus rectangle) keep their size.
        scale: root.glow && root.showRing && root.focused ? 1.08 : 1.0
        Behavior on scale { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }

        // A soft halo standing in for a blurred shadow (16 px blur, 1 px spread).
        Item {
            id: halo
            objectName: "focusGlow"
            anchors.fill: parent
            visible: root.glow && root.showRing
            opacity: root.focused ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
            Repeater {
                model: halo.visible ? 4 : 0
                Rectangle {
                    required property int index
                    anchors.fill: parent
                    anchors.margins: -(1 + index * 4)
                    radius: root.borderRadius + 1 + index * 4
                    color: Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.55 / (index + 2))
                }
            }
        }

        Item {
            id: body
            anchors.fill: parent
            visible: built.item === null
        }

        Loader {
            id: built
            anchors.fill: parent
            sourceComponent: typeof root.builder === "function" ? (root.builder(root.focused) || null) : null // qmllint disable type
        }

        Rectangle {
            id: ring
            objectName: "focusRing"
            anchors.fill: parent
            z: 10
            radius: root.borderRadius
            color: root.hoverOnly ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
            border.width: root.showRing ? (root.hoverOnly ? 1.5 : 3) : 0
            border.color: !root.showRing ? "transparent"
                         : root.focused ? "white"
                         : root.hoverOnly ? Qt.rgba(1, 1, 1, 0.4) : Qt.rgba(1, 1, 1, 0)
            Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
            Behavior on border.width { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        z: 20
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        // The item may already be on its way out when the buttons are read again.
        acceptedButtons: (root?.hasMoreOptions ?? false) ? (Qt.LeftButton | Qt.RightButton) : Qt.LeftButton
        onContainsMouseChanged: root.hovered = containsMouse
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                root.openMoreOptions()
                return
            }
            // A clicked control takes the keys too, so the arrows go on from where the user
            // clicked; first, so that a select action that moves focus itself has the last word.
            if (root.focusOnClick) root.forceActiveFocus(Qt.MouseFocusReason)
            root.activate()
        }
        onPressAndHold: (mouse) => {
            if (!root.openMoreOptions()) mouse.accepted = false
        }
    }
}
