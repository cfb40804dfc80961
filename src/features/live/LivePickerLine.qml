import QtQuick
import TarvoTV

// One line of the live group picker: a small upper-case heading, a divider, or a focusable
// entry with its icon, one line of text, an optional subtitle and a check when selected.
Item {
    id: line

    required property string rowKey
    required property string kind
    required property string textKey
    required property string text
    required property string icon
    required property string subtitle
    required property bool selected
    required property string action

    readonly property bool isEntry: kind === "entry"
    readonly property string shownText: textKey.length > 0 ? Strings.tr(textKey, Strings.revision) : text

    signal picked(string rowKey, string action)

    objectName: "pickerLine_" + rowKey
    implicitHeight: kind === "divider" ? 1 + 2 * TarvoSpacing.sm : kind === "heading" ? 32 : 48
    height: implicitHeight

    function takeFocus() { entry.forceActiveFocus() }

    StyledText {
        visible: line.kind === "heading"
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xs
        textStyle: TarvoType.labelSmall
        font.weight: Font.Bold
        font.letterSpacing: Strings.letterSpacing(1.2, Strings.revision)
        color: TarvoColors.textSecondary
        horizontalAlignment: Text.AlignLeft
        text: line.kind === "heading" ? line.shownText.toUpperCase() : ""
    }

    Rectangle {
        visible: line.kind === "divider"
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: TarvoColors.menuDivider
    }

    TarvoFocusable {
        id: entry
        objectName: "pickerEntry_" + line.rowKey
        visible: line.isEntry
        enabled: line.isEntry
        x: TarvoSpacing.sm
        width: parent.width - 2 * TarvoSpacing.sm
        height: 48
        borderRadius: TarvoRadii.card
        glow: false
        onSelect: line.picked(line.rowKey, line.action)

        Rectangle {
            width: entry.width
            height: 48
            radius: TarvoRadii.card
            color: line.selected ? TarvoColors.withAlpha(TarvoColors.accent, 0.18) : "transparent"
            TarvoIcon {
                id: lineIcon
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                name: line.icon
                size: 20
                color: line.action === "recordings" ? TarvoColors.error
                                                    : line.selected ? TarvoColors.accent : TarvoColors.textSecondary
            }
            Column {
                anchors.left: lineIcon.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.right: check.left
                anchors.rightMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    objectName: "pickerText"
                    width: parent.width
                    textStyle: TarvoType.bodyLarge
                    font.weight: line.selected ? Font.Bold : Font.Normal
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    text: line.shownText
                }
                StyledText {
                    visible: line.subtitle.length > 0
                    width: parent.width
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    horizontalAlignment: Text.AlignLeft
                    text: line.subtitle
                }
            }
            TarvoIcon {
                id: check
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 20
                visible: line.selected
                color: TarvoColors.accent
            }
        }
    }
}
