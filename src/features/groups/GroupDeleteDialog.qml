import QtQuick
import TarvoTV
import TarvoTV.Groups

// Asks before a group goes: the group's name, the question, Cancel (focused first) and Delete in
// red. Escape, Back or a tap outside answer no.
FocusScope {
    id: dialog
    objectName: "groupDeleteDialog"

    required property GroupDeleteConfirmState confirm

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (nav && nav.currentPage === dialog) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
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
                objectName: "groupDeleteTitle"
                width: parent.width
                textStyle: TarvoType.titleMedium
                color: "white"
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: dialog.confirm.groupName
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodyLarge
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                text: Strings.tr("delete_group_q", Strings.revision)
            }
            Row {
                anchors.right: parent.right
                spacing: TarvoSpacing.md
                TarvoDialogButton {
                    id: noButton
                    objectName: "groupDeleteCancel"
                    focus: true
                    label: Strings.tr("cancel", Strings.revision)
                    onPressed: dialog.confirm.answer(false)
                    KeyNavigation.right: yesButton
                }
                TarvoDialogButton {
                    id: yesButton
                    objectName: "groupDeleteConfirm"
                    destructive: true
                    label: Strings.tr("delete", Strings.revision)
                    onPressed: dialog.confirm.answer(true)
                    KeyNavigation.left: noButton
                }
            }
        }
    }
    Component.onCompleted: noButton.forceActiveFocus()
}
