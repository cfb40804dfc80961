import QtQuick
import TarvoTV

// One entry of the category rail (or a one-pixel divider): an optional icon, the label as
// scrolling text and the count in small muted text. Selected: accent fill and a bar on the edge.
TarvoFocusable {
    id: entry

    required property int index
    required property string entryKey
    required property string nodeKey
    required property string kind
    required property string label
    required property string icon
    required property string iconColour
    required property int count
    required property bool selected
    required property bool indented

    readonly property bool divider: kind === "divider"

    signal chosen(int row)
    signal options(int row)

    objectName: entryKey
    height: divider ? 9 : 44
    enabled: !divider
    activeFocusOnTab: !divider
    borderRadius: TarvoRadii.card
    onSelect: entry.chosen(entry.index)
    onMoreOptions: entry.options(entry.index)

    Rectangle {
        visible: entry.divider
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: TarvoColors.menuDivider
    }
    Rectangle {
        visible: !entry.divider
        anchors.fill: parent
        radius: TarvoRadii.card
        color: entry.selected ? Qt.alpha(TarvoColors.accent, 0.34) : "transparent"
        Rectangle {
            visible: entry.selected
            anchors.left: parent.left
            width: 6
            height: parent.height
            color: TarvoColors.accent
        }
        Row {
            anchors.fill: parent
            anchors.leftMargin: entry.indented ? 30 : 12
            anchors.rightMargin: 12
            spacing: TarvoSpacing.sm
            TarvoIcon {
                id: glyph
                visible: entry.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: entry.icon
                size: 20
                color: entry.iconColour !== "" ? entry.iconColour
                                               : (entry.selected ? TarvoColors.accent : TarvoColors.textSecondary)
            }
            ScrollingText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (glyph.visible ? glyph.width + parent.spacing : 0)
                       - (countText.visible ? countText.implicitWidth + parent.spacing : 0)
                textStyle: TarvoType.bodyMedium
                color: entry.selected ? "white" : TarvoColors.textSecondary
                text: entry.label
            }
            StyledText {
                id: countText
                visible: entry.count >= 0
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                text: entry.count >= 0 ? String(entry.count) : ""
            }
        }
    }
}
