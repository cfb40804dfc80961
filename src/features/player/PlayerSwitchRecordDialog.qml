import QtQuick
import TarvoTV
import TarvoTV.Player

// The question before switch-and-record: "Change & record" (focused first) answers yes, "Cancel"
// no; Back, Escape or a click outside close it without an answer.
FocusScope {
    id: dialog
    required property PlayerRecordingState recording

    objectName: "playerSwitchRecordDialog"
    anchors.fill: parent
    focus: true
    Component.onCompleted: forceActiveFocus()

    Keys.onEscapePressed: dialog.recording.dismissSwitch()
    Keys.onBackPressed: dialog.recording.dismissSwitch()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onClicked: dialog.recording.dismissSwitch()
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: dialog.width > 508 ? 460 : Math.max(280, dialog.width - 48)
        height: column.implicitHeight + 48
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary

        // Clicks on the card stay on it.
        MouseArea {
            anchors.fill: parent
        }
        Column {
            id: column
            x: 24
            y: 24
            width: card.width - 48
            StyledText {
                width: parent.width
                wrapMode: Text.WordWrap
                textStyle: TarvoType.titleLarge
                text: Strings.tr("switch_record_title", Strings.revision)
            }
            Item { width: 1; height: 12 }
            StyledText {
                objectName: "playerSwitchRecordBody"
                width: parent.width
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                textFormat: Text.PlainText
                text: Strings.fill(Strings.tr("switch_record_body", Strings.revision), "%s", dialog.recording.askChannelTitle)
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.right: parent.right
                spacing: TarvoSpacing.md
                PlayerCardButton {
                    id: cancelButton
                    objectName: "playerSwitchRecordCancel"
                    KeyNavigation.right: yesButton
                    iconName: "close"
                    label: Strings.tr("cancel", Strings.revision)
                    onSelect: dialog.recording.answerSwitch(false)
                }
                PlayerCardButton {
                    id: yesButton
                    objectName: "playerSwitchRecordYes"
                    KeyNavigation.left: cancelButton
                    iconName: "fiber_manual_record"
                    label: Strings.tr("change_and_record", Strings.revision)
                    filled: true
                    focus: true
                    onSelect: dialog.recording.answerSwitch(true)
                }
            }
        }
    }
}
