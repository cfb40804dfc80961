import QtQuick
import TarvoTV

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

// A labelled form input. On a TV, or while the built-in keyboard is on, it is a read-only
// button that opens an editor; otherwise an ordinary editable field. validate() runs the
// validator on demand (never while typing); the error stays until the next validate(), or until
// the user changes the text to one that passes.
FocusScope {
    id: field

    property TextController controller: null
    property string label: ""
    property string hint: ""
    property bool obscure: false
    // "text", "number" or "phone"
    property string keyboardType: "text"
    // function(text) -> error text, or a falsy value when fine
    property var validator: null
    property int maxLength: -1
    property bool glow: false
    property bool autofocus: false
    property string errorText: ""

    readonly property bool numeric: keyboardType === "number" || keyboardType === "phone"
    readonly property bool buttonForm: OwnKeyboardSetting.tvDevice || OwnKeyboardSetting.on
    readonly property Item editor: (buttonForm ? buttonLoader.item : plainLoader.item) as Item

    signal changed(string text)
    // Told of every change, so an enclosing form can track that a field changed.
    signal fieldChanged()

    implicitWidth: 320
    implicitHeight: buttonForm ? buttonColumn.height : plainBox.height

    function validate() {
        const t = controller ? controller.text : ""
        const err = typeof validator === "function" ? validator(t) : "" // qmllint disable type
        errorText = err ? String(err) : ""
        return errorText === ""
    }

    function notifyChange(t) {
        // A shown message goes as soon as the typed text passes the check; a text that still
        // fails keeps the message of the last validation.
        if (errorText !== "" && !(typeof validator === "function" && validator(t))) errorText = "" // qmllint disable type
        fieldChanged()
        changed(t)
    }

    Column {
        id: buttonColumn
        visible: field.buttonForm
        width: parent.width
        Loader {
            id: buttonLoader
            objectName: "fieldButtonLoader"
            width: parent.width
            active: field.buttonForm
            focus: field.buttonForm
            // The component reads the field by its id (see the top of the file).
            // qmllint disable unqualified
            sourceComponent: TvFieldButton {
                objectName: "tvFieldButton"
                width: parent ? parent.width : implicitWidth
                ownKeyboard: OwnKeyboardSetting.on
                controller: field.controller
                label: field.label
                hint: field.hint
                obscure: field.obscure
                numeric: field.numeric
                maxLength: field.maxLength
                hasError: field.errorText !== ""
                enabled: field.enabled
                glow: field.glow
                autofocus: field.autofocus
                focus: true
                changeHandler: (t) => field.notifyChange(t)
            }
            // qmllint enable unqualified
        }
        Item { width: 1; height: field.errorText !== "" ? 6 : 0 }
        StyledText {
            objectName: "fieldError"
            visible: field.errorText !== ""
            x: 4
            width: parent.width - 8
            wrapMode: Text.WordWrap
            text: field.errorText
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.error
        }
    }

    Item {
        id: plainBox
        visible: !field.buttonForm
        width: parent.width
        height: plainLoader.item ? (plainLoader.item as Item).height : 0
        Loader {
            id: plainLoader
            width: parent.width
            active: !field.buttonForm
            focus: !field.buttonForm
            // The component reads the field by its id (see the top of the file).
            // qmllint disable unqualified
            sourceComponent: Column {
                spacing: TarvoSpacing.xs
                width: parent ? parent.width : 320
                // As wide as the field, so a right-to-left label starts at the field's right edge.
                StyledText {
                    width: parent.width
                    text: field.label
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                }
                Rectangle {
                    width: parent.width
                    height: 48
                    radius: TarvoRadii.chip
                    color: TarvoColors.bgTertiary
                    border.width: field.errorText !== "" ? 1.5 : (input.activeFocus ? 2 : 0)
                    border.color: field.errorText !== "" ? TarvoColors.error : "white"
                    TextInput {
                        id: input
                        objectName: "tvTextFieldInput"
                        anchors.fill: parent
                        anchors.leftMargin: TarvoSpacing.md
                        anchors.rightMargin: TarvoSpacing.md
                        verticalAlignment: TextInput.AlignVCenter
                        focus: true
                        // In the Tab chain like every other control of a form.
                        activeFocusOnTab: true
                        enabled: field.enabled
                        font: TarvoType.bodyLarge.font
                        color: "white"
                        clip: true
                        text: field.controller ? field.controller.text : ""
                        maximumLength: field.maxLength >= 0 ? field.maxLength : 32767
                        echoMode: field.obscure ? TextInput.Password : TextInput.Normal
                        passwordCharacter: "\u2022"
                        inputMethodHints: field.keyboardType === "number" ? Qt.ImhFormattedNumbersOnly
                                         : field.keyboardType === "phone" ? Qt.ImhDialableCharactersOnly : Qt.ImhNone
                        onTextEdited: {
                            if (field.controller) field.controller.text = text
                            field.notifyChange(text)
                        }
                        // However focus arrives (arrows, Tab, a click), the whole field shows.
                        onActiveFocusChanged: if (activeFocus) FocusKit.reveal(field)
                        Component.onCompleted: if (field.autofocus) forceActiveFocus()
                        StyledText {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: input.text === "" && field.hint !== ""
                            text: field.hint
                            textStyle: TarvoType.bodyLarge
                            color: TarvoColors.textTertiary
                        }
                    }
                }
                StyledText {
                    objectName: "fieldError"
                    visible: field.errorText !== ""
                    x: 4
                    text: field.errorText
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.error
                }
            }
            // qmllint enable unqualified
        }
    }
}
