import QtQuick

// The carousel's edge arrow: an open chevron of three points with round caps and joins.
Canvas {
    id: chevron

    property bool pointsLeft: true
    property color tone: Qt.rgba(1, 1, 1, 0.4)

    width: 11
    height: 19
    onPointsLeftChanged: requestPaint()
    onToneChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const w = width, h = height
        ctx.reset()
        ctx.lineWidth = 2.5
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.strokeStyle = tone
        ctx.beginPath()
        if (pointsLeft) {
            ctx.moveTo(w - 1.25, 1.25); ctx.lineTo(1.25, h / 2); ctx.lineTo(w - 1.25, h - 1.25)
        } else {
            ctx.moveTo(1.25, 1.25); ctx.lineTo(w - 1.25, h / 2); ctx.lineTo(1.25, h - 1.25)
        }
        ctx.stroke()
    }
}
