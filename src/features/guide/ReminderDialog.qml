import QtQuick
import TarvoTV
import TarvoTV.Guide

// The dialog of one upcoming reminder over a dimmed backdrop: its title, the channel and when it
// starts, then Cancel reminder (focused), Open guide and Share to friend (only when the channel
// is known) and Close. Each action first asks its owner to close the dialog.
Rectangle {
    id: dialog
    objectName: "reminderDialog"

    required property UpcomingRemindersState reminders
    // The row shown (-1: none, and the dialog is hidden); its texts come from `reminders`, whose
    // dialogRow the owner keeps equal to it.
    property int rowIndex: -1
    // The owner hides the dialog (rowIndex = -1) and puts the focus back on the row.
    signal closeRequested()


    function closeThen(action) {
        const index = dialog.rowIndex
        dialog.closeRequested()
        action(index)
    }

    visible: dialog.rowIndex >= 0
    color: Qt.rgba(0, 0, 0, 0.6)
    onVisibleChanged: if (visible) cancelButton.forceActiveFocus()
    Keys.onEscapePressed: dialog.closeRequested()
    MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: dialog.closeRequested() }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 24, 420)
        height: dialogColumn.implicitHeight + 40
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        // Clicks on the card stay on it.
        MouseArea { anchors.fill: parent }
        Column {
            id: dialogColumn
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12
            StyledText {
                width: parent.width
                textStyle: TarvoType.titleLarge
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: dialog.reminders.dialogTitle
            }
            StyledText {
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: TarvoColors.textSecondary
                text: dialog.reminders.dialogBody
            }
            Flow {
                width: parent.width
                spacing: 4
                TarvoDialogButton {
                    id: cancelButton
                    objectName: "dialogCancelReminder"
                    label: Strings.tr("cancel_reminder", Strings.revision)
                    destructive: true
                    onPressed: dialog.closeThen(i => dialog.reminders.cancel(i))
                }
                TarvoDialogButton {
                    objectName: "dialogOpenGuide"
                    visible: dialog.reminders.dialogHasChannel
                    label: Strings.tr("open_guide", Strings.revision)
                    onPressed: dialog.closeThen(i => dialog.reminders.openGuide(i))
                }
                TarvoDialogButton {
                    objectName: "dialogShare"
                    visible: dialog.reminders.dialogHasChannel
                    label: Strings.tr("share_to_friend", Strings.revision)
                    onPressed: dialog.closeThen(i => dialog.reminders.share(i))
                }
                TarvoDialogButton {
                    objectName: "dialogClose"
                    label: Strings.tr("close", Strings.revision)
                    onPressed: dialog.closeRequested()
                }
            }
        }
    }
}
