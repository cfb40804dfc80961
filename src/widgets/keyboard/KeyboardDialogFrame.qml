import QtQuick
import TarvoTV

// What the dialogs that edit a text with the device's own keyboard share: a barrier over the
// screen, a box with a title, one text line and a row of buttons on the right. A user fills in
// what the line starts with, how it is typed, its buttons, and what ending the dialog means:
// `dismissed` for Escape or a tap outside the box, `submitted` for Enter on the line.
FocusScope {
    id: frame

    property string hint: ""
    property string label: ""
    // A help text under the title (none when empty).
    property string message: ""
    property int maxLength: -1
    property bool obscure: false
    // The title's type style, and whether it takes its place when there is no title.
    property var labelStyle: TarvoType.titleMedium
    property bool labelAlwaysShown: false
    property int enterKeyType: Qt.EnterKeyDefault
    readonly property alias input: input
    readonly property alias barrier: barrier
    // The dialog's buttons, right to left from the box's right edge.
    default property alias buttons: buttonRow.data

    signal dismissed()
    signal submitted()
    signal edited(string text)

    focus: true
    Keys.onEscapePressed: dismissed()

    MouseArea {
        id: barrier
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onClicked: frame.dismissed()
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
            spacing: TarvoSpacing.lg

            StyledText {
                visible: frame.labelAlwaysShown || frame.label !== ""
                width: parent.width
                text: frame.label
                textStyle: frame.labelStyle
                elide: Text.ElideRight
            }
            StyledText {
                objectName: "dialogMessage"
                visible: frame.message !== ""
                width: parent.width
                text: frame.message
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
            }
            Rectangle {
                width: parent.width
                height: 52
                radius: TarvoRadii.card
                color: TarvoColors.bgTertiary
                TextInput {
                    id: input
                    anchors.fill: parent
                    anchors.leftMargin: TarvoSpacing.md
                    anchors.rightMargin: TarvoSpacing.md
                    verticalAlignment: TextInput.AlignVCenter
                    focus: true
                    font: TarvoType.bodyLarge.font
                    color: "white"
                    clip: true
                    maximumLength: frame.maxLength >= 0 ? frame.maxLength : 32767
                    echoMode: frame.obscure ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "\u2022"
                    EnterKey.type: frame.enterKeyType
                    onTextEdited: frame.edited(text)
                    onAccepted: frame.submitted()
                    Component.onCompleted: forceActiveFocus()
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: input.text === "" && frame.hint !== ""
                        text: frame.hint
                        textStyle: TarvoType.bodyLarge
                        color: TarvoColors.textTertiary
                    }
                }
            }
            Row {
                id: buttonRow
                anchors.right: parent.right
                spacing: TarvoSpacing.sm
            }
        }
    }
}
