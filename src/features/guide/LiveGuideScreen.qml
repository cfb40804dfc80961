import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Guide

// The full-screen guide of the live channels: the guide overlay (sources, channels, the focused
// channel's schedule) fed from the live guide state, with the hint bar under it. Every key goes to
// the state; the search rows open the TV keyboard. A loading indicator or "no channels" stands in
// for the overlay while no channel is shown. The page fades in over 140 ms and out over 120 ms.
Rectangle {
    id: page
    objectName: "liveGuideScreen"

    required property LiveGuideState guide
    property bool tv: false

    readonly property int channelCount: page.guide.channelRows.count // qmllint disable type
    // Set once the page has begun to fade out: keys and a second close do nothing more.
    property bool leaving: false

    // Fades the page out over 120 ms, then takes it off the navigator.
    function leave() {
        if (page.leaving) return
        page.leaving = true
        fadeIn.stop()
        fadeOut.start()
    }
    // Faded out: off the navigator, or, when a page came over it meanwhile, as soon as that one
    // has gone.
    function finishLeaving() {
        const nav = page.RootNavigator.navigator
        if (page.leaving && !fadeOut.running && nav && nav.currentPage === page) nav.pop()
    }

    color: TarvoColors.bgPrimary
    focus: true
    opacity: 0
    Component.onCompleted: {
        fadeIn.start()
        forceActiveFocus()
    }
    // A back request of the system fades the page out like the guide's own close.
    RootNavigator.popGuard: function () {
        page.leave()
        return false
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    NumberAnimation {
        id: fadeIn
        target: page
        property: "opacity"
        to: 1
        duration: 140
    }
    NumberAnimation {
        id: fadeOut
        target: page
        property: "opacity"
        to: 0
        duration: 120
        onFinished: page.finishLeaving()
    }
    // After the navigator's change has settled.
    Timer {
        id: afterNavigation
        interval: 0
        onTriggered: page.finishLeaving()
    }
    Connections {
        target: page.RootNavigator.navigator
        function onDepthChanged() { afterNavigation.restart() }
    }

    Keys.onPressed: (event) => {
        event.accepted = page.leaving || page.guide.handleKey(event.key)
    }

    // Backs the text entry of the two search rows.
    QtObject {
        id: query
        property string text: ""
    }
    Connections {
        target: page.guide
        function onQueryWanted(sources: bool, current: string) {
            query.text = current
            const session = TvKeyboard.show(page, query, {
                hint: sources ? Strings.tr("search_categories", Strings.revision) : Strings.tr("search_channels", Strings.revision),
                label: sources ? Strings.tr("categories", Strings.revision) : Strings.tr("channels", Strings.revision)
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
        visible: page.channelCount > 0
        touch: true
        searchRows: true
        channels: page.guide.channelRows
        scheduleTitle: page.guide.scheduleTitle
        sourceLabel: page.guide.sourceLabel
        focusedChannel: page.guide.channel
        pane: page.guide.pane
        day: page.guide.day
        focusedProgramme: page.guide.programme
        focusedAction: page.guide.chip
        focusedCategory: page.guide.sourceIndex
        categories: page.guide.sourcesLoaded ? page.guide.sourceRows : null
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
        visible: page.channelCount === 0 && (page.guide.loading || !page.guide.sourcesLoaded)
        running: visible
    }
    StyledText {
        anchors.centerIn: parent
        visible: page.channelCount === 0 && !page.guide.loading && page.guide.sourcesLoaded
        color: "white"
        textStyle: TarvoType.titleMedium
        text: Strings.tr("no_channels_found", Strings.revision)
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
