import QtQuick
import TarvoTV

// The small dialog used instead of the built-in keyboard: one ordinary field on the caller's
// controller for the device's own keyboard, edited live.
KeyboardDialogFrame {
    id: dlg
    objectName: "deviceKeyboardDialog"

    property TextController controller: null
    property bool numeric: false
    property var changeHandler: null

    signal closeRequested()

    labelStyle: TarvoType.displaySmall
    barrier.objectName: "deviceKeyboardBarrier"
    input.objectName: "deviceKeyboardInput"
    input.text: dlg.controller ? dlg.controller.text : ""
    input.inputMethodHints: (dlg.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone)
                            | (dlg.obscure ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : Qt.ImhNone)
    input.validator: dlg.numeric ? digitsOnly : null

    onDismissed: closeRequested()
    onSubmitted: closeRequested()
    onEdited: (text) => {
        if (dlg.controller) dlg.controller.text = text
        if (typeof dlg.changeHandler === "function") dlg.changeHandler(text)
    }

    RegularExpressionValidator { id: digitsOnly; regularExpression: /[0-9]*/ }

    TarvoDialogButton {
        objectName: "deviceKeyboardDone"
        label: Strings.tr("done", Strings.revision)
        onPressed: dlg.closeRequested()
    }
}
