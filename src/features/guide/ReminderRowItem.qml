import QtQuick
import TarvoTV

// One upcoming reminder: bell, title (two lines at most), the day and clock, the countdown, the
// channel when known, and a round cancel button. Selecting the row opens its dialog. The button
// lies over the row rather than inside it, so a click on it cancels instead of opening the row.
FocusScope {
    id: rowItem

    // The row's texts (the roles of the same names).
    property string title
    property string when
    property string countdown
    property string channelName
    // Left (on the row or its button) sends the focus out of the list (moveLeft); without it the
    // key passes on.
    property bool movesLeft: false

    signal opened()
    signal cancelled()
    signal moveLeft()

    implicitWidth: body.implicitWidth
    implicitHeight: body.implicitHeight
    Keys.onLeftPressed: (event) => {
        if (rowItem.movesLeft) rowItem.moveLeft()
        else event.accepted = false
    }

    TarvoFocusable {
        id: body
        objectName: "reminderRow"
        anchors.fill: parent
        focus: true
        borderRadius: TarvoRadii.card
        onSelect: rowItem.opened()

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
            // Every line starts on the reading side, whatever script it is in.
            Column {
                id: textColumn
                anchors.left: bell.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                // Room for the button over the row and the 8 px before it.
                anchors.rightMargin: 12 + 40 + 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                StyledText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textStyle: TarvoType.titleMedium
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: rowItem.title
                }
                StyledText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    text: rowItem.when
                }
                StyledText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    text: rowItem.countdown
                }
                StyledText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: rowItem.channelName !== ""
                    textStyle: TarvoType.bodySmall
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: TarvoColors.textTertiary
                    text: rowItem.channelName
                }
            }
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
