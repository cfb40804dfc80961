import QtQuick
import TarvoTV

// One display-size choice: filled with the accent while chosen.
TarvoFocusable {
    id: chip

    property string text: ""
    property bool chosen: false

    borderRadius: 24

    Rectangle {
        implicitWidth: label.implicitWidth + 36
        implicitHeight: label.implicitHeight + 22
        width: parent.width
        height: parent.height
        radius: 24
        color: chip.chosen ? TarvoColors.accent : TarvoColors.bgTertiary
        StyledText {
            id: label
            anchors.centerIn: parent
            text: chip.text
            textStyle: TarvoType.titleMedium
            font.weight: Font.DemiBold
            color: chip.chosen ? TarvoColors.onAccent : "white"
        }
    }
}
