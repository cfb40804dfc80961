import QtQuick
import TarvoTV
import TarvoTV.Settings

// Asks once for the new four-digit PIN. The line takes digits only, at most four, each shown as
// "•"; Save (or Enter) with fewer keeps the dialog open and says four digits are wanted.
KeyboardDialogFrame {
    id: dlg
    objectName: "newPinDialog"

    required property ParentalState parental
    property bool answered: false

    function close() {
        const nav = dlg.RootNavigator.navigator
        if (nav && nav.currentPage === dlg) nav.pop()
    }
    function save() {
        if (!dlg.parental.submitNewPin(dlg.input.text)) {
            error.visible = true
            return
        }
        dlg.answered = true
        dlg.close()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    label: Strings.tr("change_pin", Strings.revision)
    labelStyle: TarvoType.displaySmall
    labelAlwaysShown: true
    hint: "\u2022\u2022\u2022\u2022"
    maxLength: dlg.parental.pinLength
    obscure: true
    input.objectName: "newPinInput"
    input.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
    input.inputMethodHints: Qt.ImhDigitsOnly
    input.horizontalAlignment: TextInput.AlignHCenter
    input.font.letterSpacing: 12

    onDismissed: dlg.close()
    onSubmitted: dlg.save()
    onEdited: error.visible = false
    Component.onDestruction: if (!dlg.answered && dlg.parental) dlg.parental.cancelNewPin()

    StyledText {
        id: error
        objectName: "newPinError"
        visible: false
        text: Strings.tr("enter_4_digits", Strings.revision)
        textStyle: TarvoType.bodySmall
        color: TarvoColors.error
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }
    TarvoDialogButton {
        id: cancelButton
        objectName: "newPinCancel"
        label: Strings.tr("cancel", Strings.revision)
        onPressed: dlg.close()
        KeyNavigation.right: saveButton
        KeyNavigation.up: dlg.input
    }
    TarvoDialogButton {
        id: saveButton
        objectName: "newPinSave"
        label: Strings.tr("save", Strings.revision)
        onPressed: dlg.save()
        KeyNavigation.left: cancelButton
        KeyNavigation.up: dlg.input
    }
}
