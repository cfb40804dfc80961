import QtQuick
import TarvoTV

// A full-area, opaque notice with a choice: the update offer, the failed download and the
// expired playlist. Back acts as "Later"; the confirm button takes focus when shown.
Rectangle {
    id: overlay
    property string title: ""
    property string message: ""
    property string laterLabel: ""
    property string confirmLabel: ""
    property string extraLabel: ""
    property string icon: "system_update"
    signal later()
    signal confirm()
    signal extra()

    color: TarvoColors.bgPrimary
    Behavior on color { ColorAnimation { duration: 200 } }
    focus: visible
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            event.accepted = true
            overlay.later()
        }
    }
    // Nothing under the notice may see the pointer either.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }

    function focusConfirm() { if (visible && !confirmButton.activeFocus) confirmButton.forceActiveFocus() }
    onVisibleChanged: if (visible) { Later.call(focusConfirm); refocus.restart() }
    Component.onCompleted: if (visible) { Later.call(focusConfirm); refocus.restart() }
    Timer { id: refocus; interval: 250; onTriggered: overlay.focusConfirm() }

    Column {
        anchors.centerIn: parent
        width: Math.min(520, overlay.width - 64)
        spacing: 0
        OverlayIcon { name: overlay.icon; size: 44; color: TarvoColors.accent }
        Item { width: 1; height: 16 }
        StyledText {
            objectName: "overlayTitle"
            width: parent.width
            text: overlay.title
            textStyle: TarvoType.displaySmall
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 12 }
        Flickable {
            width: parent.width
            height: Math.min(260, body.implicitHeight)
            contentHeight: body.implicitHeight
            clip: true
            StyledText {
                id: body
                objectName: "overlayMessage"
                width: parent.width
                text: overlay.message
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
            }
        }
        Item { width: 1; height: 32 }
        Row {
            id: buttons
            width: parent.width
            spacing: TarvoSpacing.lg
            readonly property int count: overlay.laterLabel !== "" ? 2 : 1
            OverlayButton {
                objectName: "overlayLater"
                visible: overlay.laterLabel !== ""
                width: (buttons.width - (buttons.count - 1) * 16) / buttons.count
                label: overlay.laterLabel
                fill: TarvoColors.bgSecondary
                onPressed: overlay.later()
                KeyNavigation.right: confirmButton
            }
            OverlayButton {
                id: confirmButton
                objectName: "updateConfirmBtn"
                width: (buttons.width - (buttons.count - 1) * 16) / buttons.count
                label: overlay.confirmLabel
                onPressed: overlay.confirm()
            }
        }
        Item { width: 1; height: 12; visible: overlay.extraLabel !== "" }
        OverlayButton {
            objectName: "overlayExtra"
            visible: overlay.extraLabel !== ""
            width: parent.width
            label: overlay.extraLabel
            fill: TarvoColors.bgSecondary
            onPressed: overlay.extra()
            KeyNavigation.up: confirmButton
        }
    }
}
