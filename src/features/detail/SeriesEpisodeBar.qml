pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Detail

// Above a series' episodes: the season picker, the season's episode count and, for more than
// one episode, the order picker (first or last episode first).
Item {
    id: bar

    required property SeriesDetailState screen
    property real screenWidth: Window.width
    readonly property Item seasonBox: seasonPicker
    readonly property Item sortBox: sortPicker

    implicitHeight: row.height + 4 + 8

    Row {
        id: row
        y: 4
        width: bar.width
        spacing: 12

        DetailDropdown {
            id: seasonPicker
            objectName: "seriesSeason"
            items: bar.screen.seasons
            value: bar.screen.season
            onChanged: (season) => bar.screen.selectSeason(season) // qmllint disable
        }

        StyledText {
            objectName: "seriesEpisodeCount"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, bar.width - seasonPicker.width - (sortPicker.visible ? sortPicker.width : 0) - 24)
            text: bar.screen.countText
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        DetailDropdown {
            id: sortPicker
            objectName: "seriesSort"
            visible: bar.screen.showsSort
            icon: "sort"
            items: bar.screen.sortItems
            value: bar.screen.descending
            fixedLabel: bar.screenWidth >= 480 ? bar.screen.sortLabelWide : bar.screen.sortLabelNarrow
            onChanged: (descending) => bar.screen.setDescending(descending) // qmllint disable
        }
    }
}
