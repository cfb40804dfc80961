import QtQuick
import TarvoTV

// One share in a list: its thumbnail, kind chip, who sent it or whom it went to, the title, a
// note or read receipt, and the row's buttons (given by the page).
Rectangle {
    id: row

    required property int index
    required property string kind
    required property string logo
    required property string chip
    required property string title
    required property string line
    required property string note
    required property bool unseen
    required property string receipt
    property bool sent: false
    property alias buttons: buttonRow.data

    signal opened(int row)

    implicitHeight: Math.max(96, body.implicitHeight + 2 * TarvoSpacing.md)
    radius: TarvoRadii.card
    color: TarvoColors.bgSecondary

    TarvoFocusable {
        id: main
        objectName: "shareRowOpen"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: buttonRow.left
        anchors.rightMargin: TarvoSpacing.sm
        // A sent share's row only shows; its button recalls it.
        enabled: !row.sent
        showRing: !row.sent
        onSelect: row.opened(row.index)
        Item {
            width: main.width
            height: main.height
            ShareThumb {
                id: thumb
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                kind: row.kind
                logo: row.logo
            }
            Column {
                id: body
                anchors.left: thumb.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TarvoSpacing.xs
                Row {
                    width: parent.width
                    spacing: TarvoSpacing.sm
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: chipText.implicitWidth + 2 * TarvoSpacing.sm
                        height: chipText.implicitHeight + TarvoSpacing.xs
                        radius: TarvoRadii.chip
                        color: TarvoColors.withAlpha(TarvoColors.accent, 0.2)
                        StyledText {
                            id: chipText
                            anchors.centerIn: parent
                            text: row.chip
                            textFormat: Text.PlainText
                            textStyle: TarvoType.labelSmall
                            color: TarvoColors.accent
                        }
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - 120)
                        elide: Text.ElideRight
                        maximumLineCount: row.sent ? 1 : 2
                        text: row.line
                        textFormat: Text.PlainText
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.textSecondary
                    }
                    Rectangle {
                        objectName: "shareUnseenDot"
                        visible: row.unseen && !row.sent
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: TarvoColors.accent
                    }
                }
                StyledText {
                    objectName: "shareRowTitle"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: row.title
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleMedium
                    horizontalAlignment: Text.AlignLeft
                }
                StyledText {
                    visible: row.note !== "" && !row.sent
                    width: parent.width
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: row.note
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodySmall
                    font.italic: true
                    horizontalAlignment: Text.AlignLeft
                    color: TarvoColors.textSecondary
                }
                Row {
                    visible: row.sent
                    spacing: TarvoSpacing.xs
                    TarvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.unseen ? "schedule" : "done_all"
                        size: 16
                        color: row.unseen ? TarvoColors.textTertiary : TarvoColors.accent
                    }
                    StyledText {
                        objectName: "shareReceipt"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.receipt
                        textFormat: Text.PlainText
                        textStyle: TarvoType.bodySmall
                        color: row.unseen ? TarvoColors.textTertiary : TarvoColors.accent
                    }
                }
            }
        }
    }

    Row {
        id: buttonRow
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: TarvoSpacing.sm
    }
}
