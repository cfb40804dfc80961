pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The clip page's related clips: a column beside the video, or a strip above it on a narrow
// window (the loader's `railAxis`). The clip playing is marked; selecting a card plays it.
ListView {
    id: rail
    objectName: "clipRail"

    signal chose(int source)

    function firstCard() { return rail.itemAtIndex(0) }

    // Qt.Vertical beside the video, Qt.Horizontal above it.
    property int axis: Qt.Vertical
    readonly property bool vertical: axis !== Qt.Horizontal
    anchors.fill: parent
    orientation: vertical ? ListView.Vertical : ListView.Horizontal
    spacing: vertical ? 8 : 12
    clip: true
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    currentIndex: -1

    delegate: TarvoFocusable {
        id: card
        required property int index
        required property int source
        required property string clipId
        required property string title
        required property string subtitle
        required property string thumb
        required property bool current
        objectName: index === 0 ? "clipRail0" : "clipCard_" + source
        width: rail.vertical ? rail.width : 260
        height: 68
        borderRadius: 8
        Accessible.role: Accessible.Button
        Accessible.name: title
        onSelect: rail.chose(card.source)
        onFocusedChanged: if (focused) rail.positionViewAtIndex(index, ListView.Contain)

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: card.current ? TarvoColors.withAlpha(TarvoColors.accent, 0.22) : "transparent"
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Rectangle {
                    width: 92
                    height: 52
                    radius: 6
                    clip: true
                    color: TarvoColors.bgSecondary
                    Artwork { anchors.fill: parent; url: card.thumb; icon: "play_circle_outline"; decodeWidth: 184 }
                }
                Column {
                    width: card.width - 92 - 10 - 16
                    anchors.verticalCenter: parent.verticalCenter
                    StyledText {
                        width: parent.width
                        text: card.title
                        textStyle: TarvoType.bodySmall
                        font.weight: card.current ? Font.DemiBold : Font.Normal
                        color: "white"
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    StyledText {
                        width: parent.width
                        visible: text !== ""
                        text: card.subtitle
                        textStyle: TarvoType.labelSmall
                        color: TarvoColors.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
