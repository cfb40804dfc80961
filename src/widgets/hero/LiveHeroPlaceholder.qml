import QtQuick
import TarvoTV

// What a live slide shows behind its texts until its preview has a picture: a diagonal wash of
// the slide's blues with a large, faint live-TV glyph in the middle.
Item {
    id: root
    objectName: "liveHeroPlaceholder"
    // The slide's gradient colours, first to last along the diagonal.
    property var colours: []

    Canvas {
        anchors.fill: parent
        property var tones: root.colours
        onTonesChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const n = tones ? tones.length : 0
            if (n === 0) return
            const lin = ctx.createLinearGradient(0, 0, width, height)
            for (let i = 0; i < n; ++i) lin.addColorStop(n === 1 ? 0 : i / (n - 1), tones[i])
            ctx.fillStyle = lin
            ctx.fillRect(0, 0, width, height)
        }
    }
    KitGlyph {
        anchors.centerIn: parent
        name: "live_tv"
        size: Math.min(parent.height * 0.5, 160)
        color: Qt.rgba(1, 1, 1, 0.12)
    }
}
