import QtQuick
import TarvoTV
import TarvoTV.Favourites

// One row of the reorder page: its place, its title and its two move buttons.
Item {
    id: row

    required property int index
    required property string rowKey
    required property int number
    required property string title
    required property bool canUp
    required property bool canDown
    property bool focusedRow: false
    property bool upRemembered: false

    signal moveRequested(int delta)
    signal buttonFocused(bool up)

    function button(which: string): Item { return which === "up" ? up : down }

    objectName: "reorderRow_" + row.index
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    height: 72

    Rectangle {
        width: parent.width
        height: 64
        radius: TarvoRadii.card
        color: row.focusedRow ? TarvoColors.withAlpha(TarvoColors.accent, 0.28) : TarvoColors.bgSecondary
        border.width: 2
        border.color: row.focusedRow ? TarvoColors.accent : "transparent"

        StyledText {
            id: place
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            text: row.number
            textStyle: TarvoType.bodyMedium
            font.bold: row.focusedRow
            color: row.focusedRow ? "white" : TarvoColors.textTertiary
            horizontalAlignment: Text.AlignLeft
        }
        StyledText {
            objectName: "reorderTitle"
            anchors.left: place.right
            anchors.right: up.left
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyLarge
            font.weight: row.focusedRow ? Font.Bold : Font.Medium
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        ReorderMoveButton {
            id: up
            objectName: "reorderUp"
            anchors.right: down.left
            anchors.rightMargin: TarvoSpacing.xs
            anchors.verticalCenter: parent.verticalCenter
            upward: true
            pressable: row.canUp
            remembered: row.focusedRow && row.upRemembered
            tooltip: Strings.tr("move_up", Strings.revision)
            onPressed: row.moveRequested(-1)
            onActiveFocusChanged: if (activeFocus) row.buttonFocused(true)
        }
        ReorderMoveButton {
            id: down
            objectName: "reorderDown"
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            upward: false
            pressable: row.canDown
            remembered: row.focusedRow && !row.upRemembered
            tooltip: Strings.tr("move_down", Strings.revision)
            onPressed: row.moveRequested(1)
            onActiveFocusChanged: if (activeFocus) row.buttonFocused(false)
        }
    }
}
