import QtQuick
import TarvoTV

// One choice of the tracks sheet: its icon, its label on one line and a check when it is the
// one in use. Selecting it (keys, a click) runs `chosen`.
TarvoFocusable {
    id: row

    required property string rowKey
    required property string icon
    required property string label
    required property bool selected

    signal chosen(string rowKey)

    objectName: "trackOption_" + rowKey
    implicitHeight: Math.max(52, line.implicitHeight + 20)
    borderRadius: TarvoRadii.card
    glow: false
    onSelect: row.chosen(row.rowKey)

    Rectangle {
        width: row.width
        height: row.height
        radius: TarvoRadii.card
        color: row.selected ? TarvoColors.withAlpha(TarvoColors.accent, 0.16) : "transparent"

        Row {
            id: line
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            TarvoIcon {
                id: lead
                anchors.verticalCenter: parent.verticalCenter
                name: row.icon
                size: 20
                color: row.selected ? TarvoColors.accent : TarvoColors.textSecondary
            }
            StyledText {
                objectName: "trackOptionLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: line.width - lead.width - line.spacing - (check.visible ? check.width + 8 + line.spacing : 0)
                textStyle: TarvoType.bodyLarge
                textFormat: Text.PlainText
                font.weight: row.selected ? Font.Bold : Font.Medium
                color: row.selected ? "white" : TarvoColors.textSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: row.label
            }
            TarvoIcon {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                visible: row.selected
                name: "check"
                size: 20
                color: TarvoColors.accent
            }
        }
    }
}
