import QtQuick
import TarvoTV
import TarvoTV.Settings

// A question answered with a line of text (a guide's address or name, a playlist's PIN): the
// line starts with the question's text; Enter or the confirm button answers with what was typed,
// Cancel, Escape or a tap outside with nothing. A PIN takes digits only.
KeyboardDialogFrame {
    id: dlg
    objectName: "settingsTextDialog"

    required property SettingsQuestion question

    function close() {
        const nav = dlg.RootNavigator.navigator
        if (nav && nav.currentPage === dlg) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    label: dlg.question.title
    message: dlg.question.errorText !== "" ? dlg.question.body + "\n\n" + dlg.question.errorText : dlg.question.body
    hint: dlg.question.hint
    maxLength: dlg.question.maxLength
    obscure: dlg.question.obscure
    input.objectName: "settingsTextInput"
    input.text: dlg.question.initialText
    input.inputMethodHints: dlg.question.digitsOnly ? Qt.ImhDigitsOnly : Qt.ImhNoPredictiveText
    input.horizontalAlignment: dlg.question.digitsOnly ? TextInput.AlignHCenter : TextInput.AlignLeft

    onDismissed: dlg.question.dismiss()
    onSubmitted: dlg.question.answer(dlg.input.text)

    Connections {
        target: dlg.question
        function onFinished() { dlg.close() }
    }

    TarvoDialogButton {
        id: cancelButton
        objectName: "settingsTextCancel"
        label: Strings.tr("cancel", Strings.revision)
        onPressed: dlg.question.dismiss()
        KeyNavigation.right: okButton
        KeyNavigation.up: dlg.input
    }
    TarvoDialogButton {
        id: okButton
        objectName: "settingsTextOk"
        label: dlg.question.okLabel
        onPressed: dlg.question.answer(dlg.input.text)
        KeyNavigation.left: cancelButton
        KeyNavigation.up: dlg.input
    }
}
