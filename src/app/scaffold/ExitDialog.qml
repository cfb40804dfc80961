import QtQuick
import TarvoTV
import TarvoTV.App

// The question before leaving: "Stay" (focused first) answers false, "Close" true. Without a title
// and message it asks the general exit question.
Item {
    id: dialog
    objectName: "exitDialog"
    property string title: ""
    property string message: ""

    signal answered(bool result)

    // A dialog route may size the page by its implicit size.
    implicitWidth: 460
    implicitHeight: card.height

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: dialog.width > 508 ? 460 : Math.max(280, dialog.width - 48)
        height: column.implicitHeight + 48
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary

        Column {
            id: column
            x: 24
            y: 24
            width: card.width - 48
            StyledText {
                objectName: "exitDialogTitle"
                width: parent.width
                wrapMode: Text.WordWrap
                textStyle: TarvoType.titleLarge
                text: dialog.title.length > 0 ? dialog.title : Strings.tr("exit_title", Strings.revision)
            }
            Item { width: 1; height: 12 }
            StyledText {
                objectName: "exitDialogMessage"
                width: parent.width
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                text: dialog.message.length > 0 ? dialog.message : Strings.tr("exit_message", Strings.revision)
            }
            Item { width: 1; height: 24 }
            Row {
                width: parent.width
                spacing: TarvoSpacing.md
                ExitButton {
                    id: stay
                    objectName: "exitStay"
                    KeyNavigation.right: close
                    width: (parent.width - 12) / 2
                    label: Strings.tr("stay", Strings.revision)
                    background: TarvoColors.accent
                    autofocus: true
                    onSelect: dialog.answered(false)
                }
                ExitButton {
                    id: close
                    objectName: "exitClose"
                    KeyNavigation.left: stay
                    width: (parent.width - 12) / 2
                    label: Strings.tr("close", Strings.revision)
                    background: TarvoColors.error
                    onSelect: dialog.answered(true)
                }
            }
        }
    }
}
