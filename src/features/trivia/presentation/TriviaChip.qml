import QtQuick
import TarvoTV

// A choice chip of the trivia home: filled with its colour at 18 % and outlined while selected.
TarvoFocusable {
    id: chip

    property string label: ""
    property bool selected: false
    property color tint: TarvoColors.accent

    borderRadius: height / 2
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: chip.label

    Rectangle {
        implicitWidth: text.implicitWidth + 32
        implicitHeight: chip.implicitHeight
        radius: height / 2
        color: chip.selected ? Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.18) : TarvoColors.bgSecondary
        border.width: chip.selected ? 1.5 : 1
        border.color: chip.selected ? chip.tint : TarvoColors.bgTertiary
        StyledText {
            id: text
            anchors.centerIn: parent
            text: chip.label
            textStyle: TarvoType.bodyMedium
            font.weight: chip.selected ? Font.Bold : Font.Medium
            color: chip.selected ? chip.tint : TarvoColors.textSecondary
        }
    }
}
