import QtQuick
import TarvoTV

// The panels' loading indicator, in the palette's accent colour.
Rectangle {
    id: spinner
    width: 36
    height: 36
    radius: 18
    color: "transparent"
    border.width: 3
    border.color: TarvoColors.accent
    RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible }
}
