import QtQuick
import TarvoTV
import TarvoTV.Parental

// The PIN sheet: a panel from the bottom with the caller's title, one field of four digits shown
// as dots, the message, Unlock and Cancel. Enter on the field or Unlock checks the PIN; Cancel,
// Escape, Back or a tap above the panel answer no.
FocusScope {
    id: root
    objectName: "pinPromptSheet"

    required property PinPromptState prompt
    // The field takes focus again once the lock or a check is over.
    readonly property bool ready: prompt.ready
    onReadyChanged: if (ready) field.forceActiveFocus()

    function close() {
        const nav = root.RootNavigator.navigator
        if (nav && nav.currentPage === root) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    Keys.onEscapePressed: root.prompt.cancel()

    Connections {
        target: root.prompt
        function onFinished() { root.close() }
        function onFieldCleared() { field.clear() }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.prompt.cancel()
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    DpadRescue {
        anchors.fill: parent
        focus: true
    Rectangle {
        id: panel
        objectName: "pinPromptPanel"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 560)
        height: column.implicitHeight + 2 * TarvoSpacing.xl
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        // Square lower corners: only the top ones are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: TarvoRadii.popup
            color: TarvoColors.bgSecondary
        }

        Column {
            id: column
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.xl
            y: TarvoSpacing.xl
            width: panel.width - 2 * TarvoSpacing.xl
            spacing: 0

            StyledText {
                objectName: "pinPromptTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: TarvoType.displaySmall
                text: root.prompt.title
            }
            Item { width: 1; height: TarvoSpacing.xl }
            Item {
                width: parent.width
                height: field.implicitHeight + TarvoSpacing.md
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    width: 200
                    height: 2
                    color: field.activeFocus ? TarvoColors.accent : TarvoColors.textTertiary
                }
                TextInput {
                    id: field
                    objectName: "pinPromptField"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width
                    focus: true
                    enabled: root.prompt.ready
                    horizontalAlignment: TextInput.AlignHCenter
                    maximumLength: root.prompt.pinLength
                    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                    echoMode: TextInput.Password
                    passwordCharacter: "\u2022"
                    passwordMaskDelay: 0
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    color: "white"
                    font.family: TarvoType.displayMedium.font.family
                    font.pixelSize: TarvoType.displayMedium.font.pixelSize
                    font.weight: TarvoType.displayMedium.font.weight
                    font.letterSpacing: 12
                    onAccepted: root.prompt.submit(text)
                    KeyNavigation.down: unlockButton
                    StyledText {
                        anchors.centerIn: parent
                        visible: field.text.length === 0
                        text: "\u2022\u2022\u2022\u2022"
                        textStyle: TarvoType.displayMedium
                        font.letterSpacing: 12
                        color: TarvoColors.textTertiary
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: field.forceActiveFocus()
                    }
                }
            }
            Item {
                width: 1
                height: message.visible ? TarvoSpacing.sm : 0
            }
            StyledText {
                id: message
                objectName: "pinPromptMessage"
                width: parent.width
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.error
                text: root.prompt.message
            }
            Item { width: 1; height: TarvoSpacing.xl }
            PinUnlockButton {
                id: unlockButton
                objectName: "pinPromptUnlock"
                anchors.horizontalCenter: parent.horizontalCenter
                ready: root.prompt.ready
                busy: root.prompt.verifying
                label: Strings.tr("unlock", Strings.revision)
                onPressed: root.prompt.submit(field.text)
                KeyNavigation.up: field
                KeyNavigation.down: cancelButton
            }
            Item { width: 1; height: TarvoSpacing.sm }
            TarvoDialogButton {
                id: cancelButton
                objectName: "pinPromptCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                label: Strings.tr("cancel", Strings.revision)
                onPressed: root.prompt.cancel()
                KeyNavigation.up: unlockButton
            }
        }
    }
    }
}
