import QtQuick
import TarvoTV

// One row of the guide's group picker, 56 px: the all-channels row (grid icon, "all" and its
// hint) or a category (globe and name); the current one is marked.
TarvoFocusable {
    id: line
    objectName: all ? "guidePickerAll" : "guidePickerRow_" + rowKey

    required property int index
    required property string rowKey
    required property string name
    required property bool all
    required property bool selected

    signal chosen(string rowKey, string name, bool all)

    onSelect: line.chosen(line.rowKey, line.name, line.all)

    Item {
        width: line.width
        implicitWidth: 200
        implicitHeight: 56
        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: TarvoSpacing.sm
            anchors.rightMargin: TarvoSpacing.sm
            radius: TarvoRadii.card
            color: line.selected ? TarvoColors.withAlpha(TarvoColors.accent, 0.18) : "transparent"
        }
        TarvoIcon {
            id: icon
            x: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            name: line.all ? "grid_view" : "public"
            size: 22
            color: line.all || line.selected ? TarvoColors.accent : TarvoColors.textSecondary
        }
        Column {
            anchors.left: icon.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.right: check.left
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodyLarge
                font.weight: line.selected ? Font.Bold : Font.Normal
                color: "white"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: line.all ? Strings.tr("all", Strings.revision) : line.name
            }
            StyledText {
                visible: line.all
                width: parent.width
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                elide: Text.ElideRight
                text: Strings.tr("all_guide_hint", Strings.revision)
            }
        }
        TarvoIcon {
            id: check
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            visible: line.selected
            name: "check"
            size: 20
            color: TarvoColors.accent
        }
    }
}
