import QtQuick
import TarvoTV

// The small dialog used instead of the built-in keyboard: one ordinary field on the caller's
// controller for the device's own keyboard, edited live.
FocusScope {
    id: dlg
    objectName: "deviceKeyboardDialog"

    property TextController controller: null
    property string hint: ""
    property string label: ""
    property int maxLength: -1
    property bool numeric: false
    property bool obscure: false
    property var changeHandler: null

    signal closeRequested()

    focus: true
    Keys.onEscapePressed: closeRequested()

    MouseArea {
        objectName: "deviceKeyboardBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: dlg.closeRequested()
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.54) }
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        height: content.height + 48
        radius: 12
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 24; y: 24
            width: box.width - 48
            spacing: 16

            StyledText {
                visible: dlg.label !== ""
                width: parent.width
                text: dlg.label
                textStyle: TarvoType.displaySmall
                elide: Text.ElideRight
            }
            Rectangle {
                width: parent.width
                height: 52
                radius: 8
                color: TarvoColors.bgTertiary
                TextInput {
                    id: input
                    objectName: "deviceKeyboardInput"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    verticalAlignment: TextInput.AlignVCenter
                    focus: true
                    font: TarvoType.bodyLarge.font
                    color: "white"
                    clip: true
                    text: dlg.controller ? dlg.controller.text : ""
                    maximumLength: dlg.maxLength >= 0 ? dlg.maxLength : 32767
                    echoMode: dlg.obscure ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "\u2022"
                    inputMethodHints: (dlg.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone)
                                      | (dlg.obscure ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : Qt.ImhNone)
                    validator: dlg.numeric ? digitsOnly : null
                    onTextEdited: {
                        if (dlg.controller) dlg.controller.text = text
                        if (typeof dlg.changeHandler === "function") dlg.changeHandler(text) // qmllint disable type
                    }
                    onAccepted: dlg.closeRequested()
                    Component.onCompleted: forceActiveFocus()
                    RegularExpressionValidator { id: digitsOnly; regularExpression: /[0-9]*/ }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: input.text === "" && dlg.hint !== ""
                        text: dlg.hint
                        textStyle: TarvoType.bodyLarge
                        color: TarvoColors.textTertiary
                    }
                }
            }
            TarvoDialogButton {
                objectName: "deviceKeyboardDone"
                anchors.right: parent.right
                label: Strings.tr("done") // qmllint disable type
                onPressed: dlg.closeRequested()
            }
        }
    }
}
