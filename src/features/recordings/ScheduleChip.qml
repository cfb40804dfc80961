import QtQuick
import TarvoTV

// A choice on the sheet: filled with the accent while chosen.
TarvoFocusable {
    id: chip
    property string label: ""
    property bool selected: false
    borderRadius: TarvoRadii.pill
    Rectangle {
        implicitWidth: text.implicitWidth + 32
        implicitHeight: 40
        radius: TarvoRadii.pill
        color: chip.selected ? TarvoColors.accent : TarvoColors.bgTertiary
        StyledText {
            id: text
            anchors.centerIn: parent
            text: chip.label
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyMedium
            font.weight: chip.selected ? Font.DemiBold : Font.Normal
            color: chip.selected ? TarvoColors.onAccent : TarvoColors.textSecondary
        }
    }
}
