import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Guide

// The full-screen guide of the live channels: the guide overlay (sources, channels, the focused
// channel's schedule) fed from the live guide state, with the hint bar under it. Every key goes to
// the state; the search rows open the TV keyboard. A loading indicator or "no channels" stands in
// for the overlay while no channel is shown.
Rectangle {
    id: page
    objectName: "liveGuideScreen"

    required property LiveGuideState guide
    property bool tv: false

    color: TarvoColors.bgPrimary
    focus: true
    opacity: 0
    Component.onCompleted: {
        opacity = 1
        forceActiveFocus()
    }
    Behavior on opacity { NumberAnimation { duration: 140 } }
    LayoutMirroring.enabled: Strings.isRightToLeft // qmllint disable type
    LayoutMirroring.childrenInherit: true

    Keys.onPressed: (event) => { event.accepted = page.guide.handleKey(event.key) }

    // Backs the text entry of the two search rows.
    QtObject {
        id: query
        property string text: ""
    }
    Connections {
        target: page.guide
        function onQueryWanted(sources: bool, current: string) {
            query.text = current
            const session = TvKeyboard.show(page, query, { // qmllint disable type
                hint: sources ? "Search categories" : "Search channels",
                label: sources ? "Categories" : "Channels"
            })
            if (session === null) return
            session.closed.connect(() => {
                page.guide.queryEntered(sources, query.text)
                page.forceActiveFocus()
            })
        }
    }

    GuideOverlay {
        objectName: "liveGuideOverlay"
        anchors.fill: parent
        anchors.bottomMargin: hints.height
        visible: page.guide.channelRows.length > 0
        touch: true
        searchRows: true
        channels: page.guide.channelRows
        sourceLabel: page.guide.sourceLabel
        focusedChannel: page.guide.channel
        pane: page.guide.pane
        day: page.guide.day
        focusedProgramme: page.guide.programme
        focusedAction: page.guide.chip
        focusedCategory: page.guide.sourceIndex
        categories: page.guide.sourcesLoaded ? page.guide.sourceLabels : null
        sourcesLoading: page.guide.loading
        playingId: ""
        categorySearch: page.guide.sourceQuery
        channelSearch: page.guide.channelQuery
        clockText: page.guide.clockText
        nowMs: page.guide.nowMs
        scheduleState: page.guide.scheduleState
        programmes: page.guide.programmeRows
        onDayTapped: (index) => page.guide.tapDay(index)
        onSourceTapped: (index) => page.guide.tapSource(index)
        onChannelTapped: (index) => page.guide.tapChannel(index)
        onProgrammeTapped: (index) => page.guide.tapProgramme(index)
        onChipTapped: (index) => page.guide.tapChip(index)
        onCloseTapped: page.guide.handleKey(Qt.Key_Escape)
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: page.guide.channelRows.length === 0 && (page.guide.loading || !page.guide.sourcesLoaded)
        running: visible
    }
    StyledText {
        anchors.centerIn: parent
        visible: page.guide.channelRows.length === 0 && !page.guide.loading && page.guide.sourcesLoaded
        color: "white"
        textStyle: TarvoType.titleMedium
        text: Strings.tr("no_channels_found") // qmllint disable type
    }
    GuideHints {
        id: hints
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pane: page.guide.pane
        message: page.guide.message
        tv: page.tv
    }
}
