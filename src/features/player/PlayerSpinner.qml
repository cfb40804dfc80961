import QtQuick
import TarvoTV

// A circular spinner: a 3 px arc turning in the accent colour.
Canvas {
    id: spinner
    property real diameter: 40
    readonly property color stroke: TarvoColors.accent

    width: diameter
    height: diameter
    onStrokeChanged: requestPaint()
    onPaint: {
        const c = getContext("2d")
        c.reset()
        c.strokeStyle = stroke
        c.lineWidth = 3
        c.lineCap = "round"
        c.beginPath()
        c.arc(width / 2, height / 2, width / 2 - 2, 0, 1.5 * Math.PI)
        c.stroke()
    }
    RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible }
}
