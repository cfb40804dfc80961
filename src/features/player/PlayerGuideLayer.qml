import QtQuick
import TarvoTV
import TarvoTV.Player

// The guide over the running video: the overlay fed from the player's guide state (no touch, no
// search rows) with the hint bar under it. The player's key handler moves it; it takes no taps.
Item {
    id: layer
    objectName: "playerGuideLayer"
    required property PlayerGuideState guide
    required property bool tv

    GuideOverlay {
        objectName: "playerGuideOverlay"
        anchors.fill: parent
        visible: layer.guide.hasZap
        touch: false
        searchRows: false
        channels: layer.guide.channelRows
        scheduleTitle: layer.guide.scheduleTitle
        sourceLabel: layer.guide.zapLabel
        focusedChannel: layer.guide.channel
        pane: layer.guide.pane
        day: layer.guide.day
        focusedProgramme: layer.guide.programme
        focusedAction: layer.guide.action
        focusedCategory: layer.guide.sourceIndex
        categories: layer.guide.sourcesLoaded ? layer.guide.sourceRows : null
        sourcesLoading: layer.guide.sourceLoading
        playingId: layer.guide.playingId
        categorySearch: ""
        channelSearch: ""
        clockText: layer.guide.clockText
        nowMs: layer.guide.nowMs
        scheduleState: layer.guide.scheduleState
        programmes: layer.guide.programmeRows
    }
    GuideHints {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pane: layer.guide.pane
        message: layer.guide.message
        tv: layer.tv
    }
}
