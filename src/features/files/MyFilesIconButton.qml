import QtQuick
import TarvoTV

// A round icon button of the page's bar, with its tooltip text as its accessible name.
TarvoFocusable {
    id: button

    property string icon: ""
    property string tip: ""

    borderRadius: 21
    Accessible.role: Accessible.Button
    Accessible.name: button.tip

    Rectangle {
        implicitWidth: 42
        implicitHeight: 42
        radius: 21
        color: TarvoColors.bgSecondary
        TarvoIcon { anchors.centerIn: parent; name: button.icon; size: 22; color: "white" }
    }
}
