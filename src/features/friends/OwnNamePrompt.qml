import QtQuick
import TarvoTV
import TarvoTV.Friends

// Asks for the user's own friend name, filled with the current one. Save answers the trimmed
// text; Cancel, Escape, Back or a tap outside nothing.
FriendsDialogBox {
    id: dlg
    objectName: "ownNamePrompt"

    required property OwnNamePromptState prompt

    title: Strings.tr("your_name", Strings.revision)
    onDismissed: dlg.prompt.cancel()

    Connections {
        target: dlg.prompt
        function onFinished() { dlg.close() }
    }

    TextController { id: nameInput; text: dlg.prompt.currentName }

    TvTextField {
        objectName: "ownNameField"
        width: parent.width
        controller: nameInput
        label: Strings.tr("your_name", Strings.revision)
        maxLength: dlg.prompt.maxLength
    }
    Row {
        anchors.right: parent.right
        spacing: TarvoSpacing.md
        TarvoDialogButton {
            objectName: "ownNameCancel"
            label: Strings.tr("cancel", Strings.revision)
            onPressed: dlg.prompt.cancel()
        }
        TarvoDialogButton {
            id: saveButton
            objectName: "ownNameSave"
            label: Strings.tr("save", Strings.revision)
            onPressed: dlg.prompt.save(nameInput.text)
        }
    }
    Component.onCompleted: saveButton.forceActiveFocus()
}
