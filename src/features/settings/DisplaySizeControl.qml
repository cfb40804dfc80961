pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The display size: a header with the current scale as a percentage, a help line and the five
// scale chips. Focus arriving from outside the chips lands on the selected one (when there is
// one), not on the nearest; moving between chips is left alone.
Item {
    id: control
    objectName: "displaySizeControl"

    required property DisplayState display

    width: parent ? parent.width : 0
    implicitHeight: body.height + TarvoSpacing.sm + TarvoSpacing.lg
    height: implicitHeight

    Column {
        id: body
        x: TarvoSpacing.lg
        y: TarvoSpacing.sm
        width: parent.width - 2 * TarvoSpacing.lg
        Item {
            width: parent.width
            height: Math.max(sizeIcon.height, sizeTitle.implicitHeight)
            TarvoIcon {
                id: sizeIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: "text_fields"
                color: TarvoColors.textSecondary
            }
            StyledText {
                horizontalAlignment: Text.AlignLeft
                id: sizeTitle
                anchors.left: sizeIcon.right
                anchors.leftMargin: TarvoSpacing.lg
                anchors.right: percent.left
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("display_size", Strings.revision)
                textStyle: TarvoType.titleLarge
            }
            StyledText {
                horizontalAlignment: Text.AlignLeft
                id: percent
                objectName: "displaySizePercent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: control.display.scalePercent
                textStyle: TarvoType.titleMedium
                font.weight: Font.Bold
                color: TarvoColors.accent
            }
        }
        StyledText {
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            topPadding: TarvoSpacing.xs
            bottomPadding: TarvoSpacing.md
            text: Strings.tr("display_size_subtitle", Strings.revision)
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textSecondary
            wrapMode: Text.WordWrap
        }
        FocusScope {
            id: group
            objectName: "displaySizeChips"
            width: parent.width
            height: chips.height
            activeFocusOnTab: false
            // Focus coming from outside goes to the selected chip, once the move that brought it
            // here has ended (a focus change made inside it would be overridden).
            function seatSelected() {
                const chip = repeater.itemAt(control.display.selectedIndex) as ScaleChip
                if (group.activeFocus && chip && !chip.activeFocus) chip.forceActiveFocus()
            }
            onActiveFocusChanged: if (activeFocus) Later.call(group.seatSelected)
            Flow {
                id: chips
                width: parent.width
                spacing: TarvoSpacing.sm
                Repeater {
                    id: repeater
                    model: control.display.chips
                    ScaleChip {
                        required property int index
                        required property string label
                        required property bool selected
                        objectName: "scaleChip" + index
                        text: label
                        chosen: selected
                        onSelect: control.display.chooseScale(index)
                    }
                }
            }
        }
    }
}
