import QtQuick
import TarvoTV

// The placeholder of an episode card while the series loads: the same size and surface, a
// thumbnail block and three bars.
Item {
    id: skeleton

    property real layoutWidth: width
    readonly property real thumbWidth: EpisodeCardMetrics.thumbWidthOf(layoutWidth)

    implicitHeight: EpisodeCardMetrics.isWide(layoutWidth) ? EpisodeCardMetrics.wideHeight : EpisodeCardMetrics.narrowHeight
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: TarvoColors.withAlpha(TarvoColors.bgSecondary, 0.72)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)

        Row {
            anchors.fill: parent
            anchors.margins: 7
            spacing: 14

            Rectangle {
                objectName: "skeletonThumb"
                width: skeleton.thumbWidth
                height: skeleton.thumbWidth * 9 / 16
                anchors.verticalCenter: parent.verticalCenter
                radius: 6
                color: TarvoColors.withAlpha(TarvoColors.bgTertiary, 0.6)
            }

            Column {
                id: bars
                readonly property real w: parent.width - skeleton.thumbWidth - 14
                width: w
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Rectangle { width: Math.min(90, bars.w); height: 10; radius: 3; color: TarvoColors.withAlpha(TarvoColors.bgTertiary, 0.6) }
                Rectangle { width: Math.min(200, bars.w); height: 12; radius: 3; color: TarvoColors.withAlpha(TarvoColors.bgTertiary, 0.6) }
                Rectangle { width: 0.8 * bars.w; height: 9; radius: 3; color: TarvoColors.withAlpha(TarvoColors.bgTertiary, 0.6) }
            }
        }
    }
}
