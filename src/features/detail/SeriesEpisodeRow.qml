pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Detail

// One episode of the list, at the list's fixed extent (the card and an 8 px gap). Select plays
// it, the more-options gesture marks it watched. Right goes nowhere, so focus never leaves the
// list sideways; Up and Down step row by row (a row out of sight may not be built yet), Up on the
// top row goes to the bar above.
Item {
    id: row

    required property SeriesDetailState screen
    required property int index
    required property string episodeId
    required property string title
    required property string code
    required property var facts
    required property string image
    required property string plot
    required property var progress
    property real layoutWidth: width
    property real inset: 40

    // function(): the control above the list took the focus.
    property var upFromTop: null
    // function(int): the row of that index took the focus.
    property var focusRow: null

    readonly property Item card: episodeCard

    height: EpisodeCardMetrics.heightOf(layoutWidth) + 8 + 0 * EpisodeCardMetrics.revision

    EpisodeCard {
        id: episodeCard
        objectName: "episodeRow:" + row.episodeId
        x: row.inset
        width: row.width - 2 * row.inset
        layoutWidth: row.layoutWidth
        imageUrl: row.image
        code: row.code
        facts: row.facts
        title: row.title
        plot: row.plot
        progress: row.progress
        onSelect: row.screen.playRow(row.index)
        onMoreOptions: row.screen.markRowWatched(row.index)

        Keys.onRightPressed: (event) => { event.accepted = true }
        Keys.onUpPressed: (event) => {
            if (row.index === 0) event.accepted = typeof row.upFromTop === "function" && row.upFromTop()
            else event.accepted = typeof row.focusRow === "function" && row.focusRow(row.index - 1)
        }
        Keys.onDownPressed: (event) => {
            event.accepted = typeof row.focusRow === "function" && row.focusRow(row.index + 1)
        }
    }
}
