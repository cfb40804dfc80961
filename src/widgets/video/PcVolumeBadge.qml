import QtQuick
import TarvoTV

// The on-screen volume badge of the PC player: icon, bar and number of one volume value.
// The player places it over the picture and hides it 1,400 ms after the last change.
Rectangle {
    id: badge
    property int level: 100
    property bool muted: false
    readonly property int effectiveLevel: muted ? 0 : level
    // "off", "down" or "up", the same rule as PcVolume::iconName.
    readonly property string iconKind: effectiveLevel === 0 ? "off" : (level < 50 ? "down" : "up")

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 20
    radius: TarvoRadii.pill
    color: Qt.rgba(0, 0, 0, 0.72)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TarvoSpacing.md

        Canvas {
            id: icon
            width: 26; height: 26
            anchors.verticalCenter: parent.verticalCenter
            property string kind: badge.iconKind
            onKindChanged: requestPaint()
            onPaint: {
                const c = getContext("2d")
                c.reset()
                c.fillStyle = "white"
                c.strokeStyle = "white"
                c.lineWidth = 2
                c.beginPath()                       // speaker
                c.moveTo(3, 9); c.lineTo(8, 9); c.lineTo(14, 4); c.lineTo(14, 22); c.lineTo(8, 17); c.lineTo(3, 17)
                c.closePath(); c.fill()
                c.beginPath()
                if (kind === "off") {               // a cross
                    c.moveTo(17, 9); c.lineTo(24, 17); c.moveTo(24, 9); c.lineTo(17, 17)
                } else {
                    c.arc(14, 13, 5, -0.9, 0.9)
                    if (kind === "up") { c.moveTo(14 + 9 * Math.cos(-0.9), 13 + 9 * Math.sin(-0.9)); c.arc(14, 13, 9, -0.9, 0.9) }
                }
                c.stroke()
            }
        }

        Rectangle {
            width: 120; height: 6; radius: 3
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(1, 1, 1, 0.25)
            Rectangle {
                width: parent.width * badge.effectiveLevel / 100
                height: parent.height; radius: 3
                color: "white"
            }
        }

        Text {
            textFormat: Text.PlainText
            width: 40
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: badge.effectiveLevel
            color: "white"
            font.pixelSize: 16
            font.weight: 600
        }
    }
}
