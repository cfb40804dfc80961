import QtQuick
import TarvoTV

// "LIVE" with a red dot that breathes (850 ms each way).
Rectangle {
    color: TarvoColors.liveBadgeFill
    radius: TarvoRadii.chip
    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 6

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TarvoSpacing.xs
        Item {
            width: 7; height: 7
            anchors.verticalCenter: parent.verticalCenter
            // Starts at 0.35: the animation sets it from the first frame.
            SequentialAnimation on opacity {
                loops: Animation.Infinite
                NumberAnimation { from: 0.35; to: 1.0; duration: 850; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1.0; to: 0.35; duration: 850; easing.type: Easing.InOutQuad }
            }
            // The glow, then the dot.
            Rectangle { anchors.centerIn: parent; width: 12; height: 12; radius: 6; color: TarvoColors.withAlpha(TarvoColors.liveDot, 0x44 / 255) }
            Rectangle { anchors.fill: parent; radius: 3.5; color: TarvoColors.liveDot }
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.labelSmall
            color: "white"
            font.weight: Font.ExtraBold
            font.pixelSize: 9
            font.letterSpacing: 0.6
            text: Strings.tr("live_badge", Strings.revision)
        }
    }
}
