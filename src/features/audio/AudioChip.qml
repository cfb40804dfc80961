import QtQuick
import TarvoTV

// A chip of the audio screens' strips: the accent colour while selected.
TarvoFocusable {
    id: chip

    property string label: ""
    property bool selected: false

    borderRadius: height / 2
    implicitHeight: 40
    implicitWidth: text.implicitWidth + 32
    Accessible.role: Accessible.Button
    Accessible.name: chip.label

    Rectangle {
        implicitWidth: chip.implicitWidth
        implicitHeight: chip.implicitHeight
        radius: height / 2
        color: chip.selected ? TarvoColors.accent : TarvoColors.bgSecondary
        Behavior on color { ColorAnimation { duration: 120 } }
        StyledText {
            id: text
            anchors.centerIn: parent
            text: chip.label
            textStyle: TarvoType.bodyMedium
            color: chip.selected ? TarvoColors.onAccent : TarvoColors.textSecondary
        }
    }
}
