import QtQuick
import TarvoTV

// A round control of the audio players: the main one filled with the accent colour, the others
// dark with a thin ring.
TarvoFocusable {
    id: button

    property string icon: ""
    property string label: ""
    property bool main: false

    borderRadius: width / 2
    implicitWidth: main ? 80 : 60
    implicitHeight: implicitWidth
    Accessible.role: Accessible.Button
    Accessible.name: button.label

    Rectangle {
        implicitWidth: button.implicitWidth
        implicitHeight: button.implicitHeight
        radius: width / 2
        color: button.main ? TarvoColors.accent : TarvoColors.withAlpha(TarvoColors.shadow, 0.4)
        border.width: button.main ? 0 : 1
        border.color: TarvoColors.textTertiary
        TarvoIcon {
            anchors.centerIn: parent
            name: button.icon
            size: button.main ? 40 : 28
            color: button.main ? TarvoColors.onAccent : "white"
        }
    }
}
