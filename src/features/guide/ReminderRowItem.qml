import QtQuick
import TarvoTV

// One upcoming reminder: bell, title (two lines at most), the day and clock, the countdown, the
// channel when known, and a round cancel button. Selecting the row opens its dialog.
TarvoFocusable {
    id: rowItem

    property var row: ({})

    signal opened()
    signal cancelled()
    signal moveLeft()

    borderRadius: TarvoRadii.card
    onSelect: rowItem.opened()
    Keys.onLeftPressed: rowItem.moveLeft()

    Rectangle {
        implicitWidth: rowItem.width
        implicitHeight: Math.max(textColumn.implicitHeight, 40) + 24
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        TarvoIcon {
            id: bell
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "notifications_active"
            size: 22
            color: TarvoColors.accent
        }
        Column {
            id: textColumn
            anchors.left: bell.right
            anchors.leftMargin: 12
            anchors.right: cancel.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            StyledText {
                width: parent.width
                textStyle: TarvoType.titleMedium
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: rowItem.row.title ?? ""
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                text: rowItem.row.when ?? ""
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                text: rowItem.row.countdown ?? ""
            }
            StyledText {
                width: parent.width
                visible: (rowItem.row.channelName ?? "") !== ""
                textStyle: TarvoType.bodySmall
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: TarvoColors.textTertiary
                text: rowItem.row.channelName ?? ""
            }
        }
        TarvoFocusable {
            id: cancel
            objectName: "reminderCancel"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            borderRadius: 20
            onSelect: rowItem.cancelled()
            Item {
                implicitWidth: 40
                implicitHeight: 40
                TarvoIcon {
                    anchors.centerIn: parent
                    name: "notifications_off"
                    size: 20
                }
            }
        }
    }
}
