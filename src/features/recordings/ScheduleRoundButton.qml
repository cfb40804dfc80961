import QtQuick
import TarvoTV

// A stepper's 44 px round button with a white icon.
TarvoFocusable {
    id: button
    property string icon: ""
    borderRadius: 22
    Rectangle {
        implicitWidth: 44
        implicitHeight: 44
        radius: 22
        color: TarvoColors.bgTertiary
        TarvoIcon { anchors.centerIn: parent; name: button.icon; size: 22; color: "white" }
    }
}
