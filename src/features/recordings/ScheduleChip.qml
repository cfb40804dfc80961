import QtQuick
import TarvoTV

// A choice on the sheet: filled with the accent while chosen.
TarvoFocusable {
    id: chip
    property string caption: ""
    property bool chosen: false
    borderRadius: TarvoRadii.pill
    Rectangle {
        implicitWidth: text.implicitWidth + 32
        implicitHeight: 40
        radius: TarvoRadii.pill
        color: chip.chosen ? TarvoColors.accent : TarvoColors.bgTertiary
        StyledText {
            id: text
            anchors.centerIn: parent
            text: chip.caption
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyMedium
            font.weight: chip.chosen ? Font.DemiBold : Font.Normal
            color: chip.chosen ? TarvoColors.onAccent : TarvoColors.textSecondary
        }
    }
}
