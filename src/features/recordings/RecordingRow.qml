import QtQuick
import TarvoTV

// A finished (or still growing) recording: the play area with its picture, title, facts and
// retention line, then the keep and the delete buttons.
Rectangle {
    id: row
    objectName: "recordingRow"

    required property string title
    required property string detail
    required property bool kept
    required property string retention
    required property bool retentionSoon
    readonly property alias playArea: playBox
    signal play()
    signal toggleKeep()
    signal remove()

    height: 104
    radius: 8
    color: TarvoColors.bgSecondary

    TarvoFocusable {
        id: playBox
        objectName: "recordingPlay"
        anchors.left: parent.left
        anchors.right: keepBox.left
        anchors.rightMargin: 8
        height: parent.height
        showRing: false
        onSelect: row.play()
        Item {
            implicitHeight: row.height
            width: playBox.width
            TvFrame {
                id: frame
                anchors.left: parent.left
                anchors.leftMargin: 12
                y: 12
                width: 112
                focused: playBox.focused
                Rectangle {
                    anchors.fill: parent
                    color: TarvoColors.bgTertiary
                    TarvoIcon {
                        anchors.centerIn: parent
                        name: "play_arrow"
                        size: 26
                        color: TarvoColors.accent
                    }
                }
            }
            Column {
                anchors.left: frame.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                StyledText {
                    objectName: "recordingTitle"
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleMedium
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StyledText {
                    objectName: "recordingDetail"
                    width: parent.width
                    text: row.detail
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textTertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StyledText {
                    objectName: "recordingRetention"
                    width: parent.width
                    text: row.retention
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodySmall
                    color: row.kept ? TarvoColors.keptMark : (row.retentionSoon ? TarvoColors.warningIcon : TarvoColors.textTertiary)
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
    TarvoFocusable {
        id: keepBox
        objectName: "recordingKeep"
        anchors.right: removeBox.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        borderRadius: 22
        onSelect: row.toggleKeep()
        Item {
            implicitWidth: 44
            implicitHeight: 44
            TarvoIcon {
                anchors.centerIn: parent
                name: row.kept ? "lock" : "lock_open"
                size: 24
                color: row.kept ? TarvoColors.keptMark : TarvoColors.textSecondary
            }
        }
    }
    TarvoFocusable {
        id: removeBox
        objectName: "recordingDelete"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        borderRadius: 22
        onSelect: row.remove()
        Item {
            implicitWidth: 44
            implicitHeight: 44
            TarvoIcon {
                anchors.centerIn: parent
                name: "delete_outline"
                size: 24
                color: TarvoColors.textSecondary
            }
        }
    }
}
