import QtQuick
import TarvoTV
import TarvoTV.Player

// The key-driven seek bar of TV devices: Left and Right move a target in growing steps and the
// seek goes out once the keys rest (SeekBarModel). The slider only shows; the frame lights up
// while the bar has focus.
Item {
    id: bar
    property alias position: model.position
    property alias duration: model.duration
    signal seekTo(int seconds)
    signal activity()

    activeFocusOnTab: model.duration > 0
    implicitHeight: frame.implicitHeight

    SeekBarModel {
        id: model
        onSeekRequested: (seconds) => bar.seekTo(seconds)
        onActivity: bar.activity()
    }
    Keys.onPressed: (event) => { event.accepted = model.handleKey(event.key) }

    Rectangle {
        id: frame
        objectName: "tvSeekBarFrame"
        anchors.fill: parent
        implicitHeight: inner.implicitHeight + 4
        radius: 12
        color: bar.activeFocus ? TarvoColors.withAlpha("white", 0.08) : "transparent"
        border.width: 2
        border.color: bar.activeFocus ? "white" : "transparent"
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }

        Item {
            id: inner
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            implicitHeight: Math.max(left.implicitHeight, 18)
            StyledText {
                id: left
                objectName: "tvSeekBarPosition"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.mono
                color: model.pending ? TarvoColors.accent : "white"
                text: model.leftText
            }
            Item {
                id: track
                anchors.left: left.right
                anchors.right: right.left
                anchors.leftMargin: TarvoSpacing.md
                anchors.rightMargin: TarvoSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                height: 18
                readonly property real fraction: Math.max(0, Math.min(1, model.shownPosition / model.sliderTo))
                // Where the shown position lies from the left edge (from the right in right-to-left).
                readonly property real along: LayoutMirroring.enabled ? 1 - fraction : fraction
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: model.pending ? 5 : 3
                    radius: height / 2
                    color: TarvoColors.bgTertiary
                    Rectangle {
                        x: track.LayoutMirroring.enabled ? track.along * parent.width : 0
                        width: track.fraction * parent.width
                        height: parent.height
                        radius: parent.radius
                        color: TarvoColors.accent
                    }
                }
                Rectangle {
                    readonly property real r: model.pending ? 9 : 6
                    x: track.along * track.width - r
                    anchors.verticalCenter: parent.verticalCenter
                    width: 2 * r; height: 2 * r; radius: r
                    color: TarvoColors.accent
                }
            }
            StyledText {
                id: right
                objectName: "tvSeekBarLength"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.mono
                color: "white"
                text: model.rightText
            }
        }
    }
}
