pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Home

// Every trending entry as a grid of posters at most 150 px wide; a poster opens its title's page.
Rectangle {
    id: page
    objectName: "trendingViewAllScreen"

    required property TrendingViewAllState trending

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    function takeFocus() {
        const first = grid.itemAtIndex(0)
        if (first) FocusKit.moveFocus(first)
        else back.forceActiveFocus()
    }
    Timer { interval: 0; running: true; onTriggered: page.takeFocus() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.takeFocus()

        Row {
            id: bar
            x: 16
            y: 16
            spacing: 12
            DetailBackButton { id: back }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("trending_now", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }

        GridView {
            id: grid
            objectName: "trendingGrid"
            // The fewest columns that keep cells at most 150 px wide with 12 px between; the view
            // is one gap wider than its columns, for the gap each cell carries on its right.
            readonly property real usable: page.width - 32
            readonly property int columns: Math.max(1, Math.ceil((usable + 12) / 162))
            readonly property real tileWidth: (usable - 12 * (columns - 1)) / columns
            x: 16
            width: usable + 12
            anchors.top: bar.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            clip: true
            cellWidth: tileWidth + 12
            cellHeight: tileWidth * 1.5 + 12
            cacheBuffer: 4000
            keyNavigationEnabled: false
            currentIndex: -1
            model: page.trending.cards
            delegate: TarvoFocusable {
                id: cell
                required property int index
                required property string poster
                required property string title
                required property bool isSeries
                objectName: "trendingCell_" + index
                width: grid.tileWidth
                height: grid.tileWidth * 1.5
                borderRadius: 8
                Accessible.name: title
                onFocusedChanged: if (focused) grid.positionViewAtIndex(index, GridView.Contain)
                onSelect: page.trending.open(cell.index)
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    clip: true
                    color: TarvoColors.bgSecondary
                    Artwork {
                        anchors.fill: parent
                        url: cell.poster
                        decodeWidth: 360
                        icon: cell.isSeries ? "tv" : "movie"
                    }
                }
            }
        }
    }
}
