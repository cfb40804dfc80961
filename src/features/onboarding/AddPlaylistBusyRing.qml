import QtQuick

// The white spinning ring a button shows instead of its label while its work runs.
Item {
    id: ring
    property real size: 20
    property real stroke: 2
    property color color: "white"

    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = ring.color
            ctx.lineWidth = ring.stroke
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, (Math.min(width, height) - ring.stroke) / 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimation on rotation {
            running: ring.visible
            from: 0; to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
