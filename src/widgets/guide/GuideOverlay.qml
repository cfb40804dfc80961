import QtQuick
import TarvoTV

// The programme guide laid over the screen: header with the clock and seven date tabs, then the
// categories, the channels with what is on now, and the focused channel's schedule for the day.
// A pure view: the host owns every input and gets taps back through the signals (only while
// `touch` is on; without it every row is inert and there is no back button).
Rectangle {
    id: guide
    objectName: "guideOverlay"

    // ---- inputs ----
    // The channels: a list model with the roles title, contentId, logo, nowTitle, progress (-1
    // none) and recording; it changes with the list, the focus is `focusedChannel`.
    property var channels: null
    property string scheduleTitle: ""   // the title of the channel whose schedule is shown
    property string sourceLabel: ""
    property int focusedChannel: 0      // -1: the channel search row
    property int pane: 1                // 0 categories, 1 channels, 2 programmes, 3 dates
    property int day: 0
    property int focusedProgramme: 0
    property int focusedAction: 0
    property int focusedCategory: 0     // -1: the category search row
    property var categories: null       // a list model with the role label, or null while absent
    property bool sourcesLoading: false
    property bool touch: false
    property string playingId: ""
    property string categorySearch: ""
    property string channelSearch: ""
    property bool searchRows: true
    property bool showLogos: true
    property double nowMs: Date.now()
    property string clockText: ""
    // The schedule of the shown channel for the day: "loading", "failed" or "ready", and its rows,
    // a list model with the roles time, title, description, timing (0 past, 1 current, 2 future),
    // booked, reminded and chips ([label]).
    property string scheduleState: "ready"
    property var programmes: null

    signal dayTapped(int index)
    signal sourceTapped(int index)
    signal channelTapped(int index)
    signal programmeTapped(int index)
    signal chipTapped(int index)
    signal closeTapped()

    readonly property var columns: GuideOverlayRules.columns(width, pane)
    readonly property bool narrow: width < 600

    color: TarvoColors.guideVeil

    Column {
        id: content
        x: guide.width * 0.025
        y: guide.height * 0.02
        width: guide.width * 0.95
        height: guide.height * 0.98 - 26 - guide.height * 0.02
        spacing: 12

        GuideHeader {
            id: header
            width: parent.width
            narrow: guide.narrow
            touch: guide.touch
            clockText: guide.clockText
            tabs: GuideOverlayRules.dayTabs(guide.nowMs, Strings.revision)
            day: guide.day
            datesFocused: guide.pane === 3
            onDayTapped: (i) => guide.dayTapped(i)
            onCloseTapped: guide.closeTapped()
        }

        Row {
            width: parent.width
            height: content.height - header.height - content.spacing
            spacing: 8

            GuideCategoryColumn {
                objectName: "guideCategoryColumn"
                visible: guide.columns.categories
                width: guide.narrow ? parent.width : guide.columns.categoryWidth
                height: parent.height
                categories: guide.categories
                focusedIndex: guide.focusedCategory
                focused: guide.pane === 0
                loading: guide.sourcesLoading
                searchRows: guide.searchRows
                searchText: guide.categorySearch
                touch: guide.touch
                onTapped: (i) => guide.sourceTapped(i)
            }
            GuideChannelColumn {
                objectName: "guideChannelColumn"
                visible: guide.columns.channels
                width: guide.narrow ? parent.width : guide.columns.channelWidth
                height: parent.height
                title: (guide.sourceLabel.length > 0 ? guide.sourceLabel : Strings.tr("channels", Strings.revision)).toUpperCase()
                channels: guide.channels
                focusedIndex: guide.focusedChannel
                focused: guide.pane === 1
                searchRows: guide.searchRows
                searchText: guide.channelSearch
                playingId: guide.playingId
                showLogos: guide.showLogos
                touch: guide.touch
                onTapped: (i) => guide.channelTapped(i)
            }
            GuideScheduleColumn {
                objectName: "guideScheduleColumn"
                visible: guide.columns.schedule
                width: guide.narrow ? parent.width
                    : parent.width - guide.columns.categoryWidth - guide.columns.channelWidth - 16
                height: parent.height
                channelTitle: guide.scheduleTitle
                dayLine: GuideOverlayRules.dayLine(guide.nowMs, guide.day, Strings.revision)
                day: guide.day
                scheduleState: guide.scheduleState
                programmes: guide.programmes
                focusedIndex: guide.pane === 2 ? guide.focusedProgramme : -1
                focusedAction: guide.focusedAction
                touch: guide.touch
                onRowTapped: (i) => guide.programmeTapped(i)
                onChipTapped: (i) => guide.chipTapped(i)
            }
        }
    }
}
