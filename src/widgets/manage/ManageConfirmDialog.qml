import QtQuick
import TarvoTV

// The question before a manage page removes an entry: the title, the body, Cancel and the red
// confirm button; one of them takes the focus first. Escape, Back or a tap outside answer no.
FocusScope {
    id: dialog
    objectName: "manageConfirmDialog"

    required property ManageConfirmState confirm

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (nav && nav.currentPage === dialog) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.confirm.answer(false)

    Connections {
        target: dialog.confirm
        function onFinished() { dialog.close() }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: dialog.confirm.answer(false)
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TarvoSpacing.xl, 520)
        height: box.implicitHeight + 2 * TarvoSpacing.xl
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: box
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.xl
            y: TarvoSpacing.xl
            width: parent.width - 2 * TarvoSpacing.xl
            spacing: TarvoSpacing.md
            StyledText {
                width: parent.width
                textStyle: TarvoType.titleMedium
                color: "white"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                text: dialog.confirm.title
            }
            StyledText {
                objectName: "manageConfirmBody"
                width: parent.width
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                text: dialog.confirm.body
            }
            Row {
                anchors.right: parent.right
                spacing: TarvoSpacing.md
                TarvoDialogButton {
                    id: noButton
                    objectName: "manageRemoveCancel"
                    label: dialog.confirm.cancelText !== "" ? dialog.confirm.cancelText : Strings.tr("cancel", Strings.revision)
                    onPressed: dialog.confirm.answer(false)
                    KeyNavigation.right: yesButton
                }
                TarvoDialogButton {
                    id: yesButton
                    objectName: "manageRemoveConfirm"
                    destructive: true
                    label: dialog.confirm.confirmText
                    onPressed: dialog.confirm.answer(true)
                    KeyNavigation.left: noButton
                }
            }
        }
    }
    Component.onCompleted: (dialog.confirm.confirmFirst ? yesButton : noButton).forceActiveFocus()
}
