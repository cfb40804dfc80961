import QtQuick
import TarvoTV
import TarvoTV.Groups

// Asks for a group name of at most 30 characters. Only Save answers; Enter on the line moves to
// Save, and Cancel, Escape, Back or a tap outside answer nothing.
KeyboardDialogFrame {
    id: dlg
    objectName: "groupNamePrompt"

    required property GroupNamePromptState prompt

    function close() {
        const nav = dlg.RootNavigator.navigator
        if (nav && nav.currentPage === dlg) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    label: Strings.tr(dlg.prompt.titleKey, Strings.revision)
    labelStyle: TarvoType.displaySmall
    labelAlwaysShown: true
    hint: Strings.tr("group_name", Strings.revision)
    maxLength: dlg.prompt.maxLength
    input.objectName: "groupNameInput"
    input.text: dlg.prompt.initialText
    input.inputMethodHints: Qt.ImhNoPredictiveText

    onDismissed: dlg.prompt.cancel()
    onSubmitted: saveButton.forceActiveFocus()

    Connections {
        target: dlg.prompt
        function onFinished() { dlg.close() }
    }

    TarvoDialogButton {
        id: cancelButton
        objectName: "groupNameCancel"
        label: Strings.tr("cancel", Strings.revision)
        onPressed: dlg.prompt.cancel()
        KeyNavigation.right: saveButton
        KeyNavigation.up: dlg.input
    }
    TarvoDialogButton {
        id: saveButton
        objectName: "groupNameSave"
        label: Strings.tr("save", Strings.revision)
        onPressed: dlg.prompt.save(dlg.input.text)
        KeyNavigation.left: cancelButton
        KeyNavigation.up: dlg.input
    }
}
