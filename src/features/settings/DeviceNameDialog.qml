import QtQuick
import TarvoTV

// Names this device (at most 60 characters). Save answers the text exactly as typed, an empty
// one included; Cancel, Escape, Back or a tap outside answer nothing.
KeyboardDialogFrame {
    id: dlg
    objectName: "deviceNameDialog"

    property string initialText: ""
    signal saved(string text)

    function close() {
        const nav = dlg.RootNavigator.navigator
        if (nav && nav.currentPage === dlg) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    label: Strings.trDevice("name_this_device", Strings.revision)
    message: Strings.tr("name_this_device_help", Strings.revision)
    labelAlwaysShown: true
    hint: Strings.trDevice("name_this_device_hint", Strings.revision)
    maxLength: 60
    input.objectName: "deviceNameInput"
    input.text: dlg.initialText
    input.inputMethodHints: Qt.ImhNoPredictiveText

    onDismissed: dlg.close()
    onSubmitted: saveButton.forceActiveFocus()

    TarvoDialogButton {
        id: cancelButton
        objectName: "deviceNameCancel"
        label: Strings.tr("cancel", Strings.revision)
        onPressed: dlg.close()
        KeyNavigation.right: saveButton
        KeyNavigation.up: dlg.input
    }
    TarvoDialogButton {
        id: saveButton
        objectName: "deviceNameSave"
        label: Strings.tr("save", Strings.revision)
        onPressed: {
            const text = dlg.input.text
            dlg.close()
            dlg.saved(text)
        }
        KeyNavigation.left: cancelButton
        KeyNavigation.up: dlg.input
    }
}
