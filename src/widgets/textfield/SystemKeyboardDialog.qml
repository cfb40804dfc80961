import QtQuick
import TarvoTV

// Editing a form field with the device's keyboard: a copy of the text is edited, and only
// "Done" (or Enter) hands it back; "Cancel" or a tap outside leaves the field as it was.
FocusScope {
    id: dlg
    objectName: "systemKeyboardDialog"

    property string initialText: ""
    property string hint: ""
    property string label: ""
    property int maxLength: -1
    property bool numeric: false
    property bool obscure: false
    readonly property alias editedText: input.text

    signal resultReady(string text)
    signal closeRequested()

    function finish(withResult) {
        if (withResult) resultReady(input.text)
        closeRequested()
    }

    focus: true
    Keys.onEscapePressed: finish(false)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: dlg.finish(false)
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
                width: parent.width
                text: dlg.label
                textStyle: TarvoType.titleMedium
                elide: Text.ElideRight
            }
            Rectangle {
                width: parent.width
                height: 52
                radius: 8
                color: TarvoColors.bgTertiary
                TextInput {
                    id: input
                    objectName: "systemKeyboardInput"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    verticalAlignment: TextInput.AlignVCenter
                    focus: true
                    font: TarvoType.bodyLarge.font
                    color: "white"
                    clip: true
                    text: dlg.initialText
                    maximumLength: dlg.maxLength >= 0 ? dlg.maxLength : 32767
                    echoMode: dlg.obscure ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "\u2022"
                    // A number keyboard when numeric; no digit filter on this path.
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                      | (dlg.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone)
                                      | (dlg.obscure ? Qt.ImhSensitiveData : Qt.ImhNone)
                    EnterKey.type: Qt.EnterKeyDone
                    onAccepted: dlg.finish(true)
                    Component.onCompleted: forceActiveFocus()
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: input.text === "" && dlg.hint !== ""
                        text: dlg.hint
                        textStyle: TarvoType.bodyLarge
                        color: TarvoColors.textTertiary
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                TarvoDialogButton { objectName: "systemKeyboardCancel"; label: Strings.tr("cancel"); onPressed: dlg.finish(false) } // qmllint disable type
                TarvoDialogButton { objectName: "systemKeyboardDone"; label: Strings.tr("done"); onPressed: dlg.finish(true) } // qmllint disable type
            }
        }
    }
}
