import QtQuick
import TarvoTV

// Editing a form field with the device's keyboard: a copy of the text is edited, and only
// "Done" (or Enter) hands it back; "Cancel" or a tap outside leaves the field as it was.
KeyboardDialogFrame {
    id: dlg
    objectName: "systemKeyboardDialog"

    property string initialText: ""
    property bool numeric: false
    readonly property string editedText: input.text

    signal resultReady(string text)
    signal closeRequested()

    function finish(withResult) {
        if (withResult) resultReady(input.text)
        closeRequested()
    }

    labelAlwaysShown: true
    enterKeyType: Qt.EnterKeyDone
    input.objectName: "systemKeyboardInput"
    input.text: dlg.initialText
    // A number keyboard when numeric; no digit filter on this path.
    input.inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            | (dlg.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone)
                            | (dlg.obscure ? Qt.ImhSensitiveData : Qt.ImhNone)

    onDismissed: finish(false)
    onSubmitted: finish(true)

    TarvoDialogButton { objectName: "systemKeyboardCancel"; label: Strings.tr("cancel", Strings.revision); onPressed: dlg.finish(false) }
    TarvoDialogButton { objectName: "systemKeyboardDone"; label: Strings.tr("done", Strings.revision); onPressed: dlg.finish(true) }
}
