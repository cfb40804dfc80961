import QtQuick
import TarvoTV

// One source choice of the add-playlist screen ("Xtream Codes", "M3U URL").
TarvoFocusable {
    id: chip

    property string label: ""
    property bool selected: false

    borderRadius: TarvoRadii.pill

    Rectangle {
        implicitWidth: text.implicitWidth + 32
        implicitHeight: text.implicitHeight + 24
        radius: TarvoRadii.pill
        color: chip.selected ? TarvoColors.withAlpha(TarvoColors.accent, 0.18)
                             : TarvoColors.bgSecondary
        border.width: chip.selected ? 1.5 : 1
        border.color: chip.selected ? TarvoColors.accent : TarvoColors.bgTertiary
        StyledText {
            id: text
            anchors.centerIn: parent
            text: chip.label
            textStyle: TarvoType.bodyMedium
            color: chip.selected ? TarvoColors.accent : TarvoColors.textSecondary
            font.weight: chip.selected ? 700 : 500
        }
    }
}
