import QtQuick
import TarvoTV

// One mood chip: the emoji, two spaces and the label in bold on a pill; the selected chip is
// filled with the accent colour.
TarvoFocusable {
    id: chip

    required property int index
    required property string chipKey
    required property string emoji
    required property string label
    required property bool selected

    signal chosen(int index)

    objectName: "moodChip" + index
    borderRadius: TarvoRadii.pill
    glow: false
    onSelect: chip.chosen(chip.index)

    Rectangle {
        implicitWidth: Math.min(text.implicitWidth, 260) + 32
        implicitHeight: 40
        radius: TarvoRadii.pill
        color: chip.selected ? TarvoColors.accent : TarvoColors.bgTertiary
        StyledText {
            id: text
            anchors.centerIn: parent
            width: Math.min(implicitWidth, 260)
            text: chip.emoji + "  " + Strings.tr(chip.label, Strings.revision)
            textStyle: TarvoType.bodyMedium
            font.weight: 700
            color: chip.selected ? TarvoColors.onAccent : "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
