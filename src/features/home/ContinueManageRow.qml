import QtQuick
import TarvoTV

// One entry of the edit page: its tick box, title and the line under it.
TarvoFocusable {
    id: row

    required property int index
    required property string title
    required property string subtitle
    required property bool ticked

    signal toggled(int index)

    objectName: "continueManageRow" + index
    height: 64
    borderRadius: TarvoRadii.card
    onSelect: row.toggled(row.index)

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: row.ticked ? TarvoColors.withAlpha(TarvoColors.accent, 0.18) : TarvoColors.bgSecondary
        Rectangle {
            id: box
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 4
            color: row.ticked ? TarvoColors.accent : "transparent"
            border.width: 2
            border.color: row.ticked ? TarvoColors.accent : TarvoColors.textSecondary
            KitGlyph {
                visible: row.ticked
                anchors.centerIn: parent
                name: "check"
                size: 18
                color: "white"
            }
        }
        Column {
            x: box.x + box.width + 14
            width: parent.width - x - 14
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                width: parent.width
                text: row.title
                textStyle: TarvoType.titleMedium
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            StyledText {
                visible: row.subtitle !== ""
                width: parent.width
                text: row.subtitle
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
