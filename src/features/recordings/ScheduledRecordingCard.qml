import QtQuick
import TarvoTV

// A booked recording: its title, when it starts (or "recording now") with its length, and a close
// mark; selecting it asks whether to cancel it.
TarvoFocusable {
    id: card
    objectName: "scheduledRecordingCard"

    required property string title
    required property bool running
    required property string detail

    height: 72
    borderRadius: 8

    Item {
        implicitHeight: 64
        Rectangle {
            width: card.width
            height: 64
            radius: 8
            color: TarvoColors.bgSecondary
            border.width: 1
            border.color: card.running ? TarvoColors.error : TarvoColors.accentMuted
            TarvoIcon {
                id: mark
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: card.running ? "fiber_manual_record" : "schedule"
                size: 22
                color: card.running ? TarvoColors.error : TarvoColors.accent
            }
            Column {
                anchors.left: mark.right
                anchors.leftMargin: 12
                anchors.right: closeMark.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                StyledText {
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodyLarge
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StyledText {
                    width: parent.width
                    text: card.detail
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodySmall
                    color: card.running ? TarvoColors.error : TarvoColors.textSecondary
                    horizontalAlignment: Text.AlignLeft
                }
            }
            TarvoIcon {
                id: closeMark
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "close"
                size: 20
                color: TarvoColors.textSecondary
            }
        }
    }
}
