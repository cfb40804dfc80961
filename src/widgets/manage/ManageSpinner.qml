import QtQuick
import TarvoTV

// The accent ring a manage page shows while its list loads.
Item {
    id: spinner
    implicitWidth: 40
    implicitHeight: 40
    TarvoIcon {
        anchors.centerIn: parent
        name: "autorenew"
        size: 40
        color: TarvoColors.accent
        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible }
    }
}
