import QtQuick
import TarvoTV
import TarvoTV.Live

// The live tab below 600 px: the compact preview (at most 40% of the window's height), the
// category dropdown, then the channel column, whose header is the chip row led by the playlist
// selector; for "__reminders__" the upcoming-reminders view replaces the column. The panes are
// supplied by the screen and handed plain values (see LivePaneLoader): the preview pane gets
// `selection`, `highlightedId`, `previewChannel`, `title`, `previewUrl` and `compact`; the
// column gets `selection`, `highlightedId`, `title`, `attributions` (senders, for
// "__shared_with_me__" only), `reorderable` and `showRecents` (both off) and `header` (the chip
// row). No focus nodes or pane-to-pane moves are wired here. Picks arrive as `selected`.
Item {
    id: portrait

    property string selection: ""
    property string highlightedId: ""
    property var previewChannel: null
    property string title: ""
    property string previewUrl: ""
    property int unseenCount: 0
    property int recordingsCount: 0
    // Lists of {id, name}; unset categories follow the live categories cell.
    property var categories: undefined
    property var groups: []
    // Below 0 follows the recently watched channels cell.
    property int recentCount: -1
    // Channel → sender names of the channels shared with the user.
    property var senders: ({})

    property Component previewPane: null
    property Component channelColumn: null
    property Component remindersView: null
    // The compact playlist selector at the start of the chip row.
    property Component playlistSelector: null

    readonly property LiveChipStrip dropdownStrip: dropdown
    readonly property bool showsReminders: selection === "__reminders__"

    signal selected(string id, string label)
    signal editGroupsRequested()
    signal showHideGroupsRequested()
    signal recordingsRequested()

    LiveNarrowModel {
        id: narrow
        selection: portrait.selection
        senders: portrait.senders
        sendersTemplate: Strings.tr("shared_by", Strings.revision)
    }

    Component {
        id: chipRow
        LiveChipStrip {
            objectName: "portraitChips"
            width: parent ? parent.width : implicitWidth
            part: LiveChipStripModel.Chips
            // qmllint disable unqualified
            selection: portrait.selection
            categories: portrait.categories
            groups: portrait.groups
            recentCount: portrait.recentCount
            unseenCount: portrait.unseenCount
            recordingsCount: portrait.recordingsCount
            leadingSelector: portrait.playlistSelector
            // qmllint enable unqualified
            onSelected: (id, label) => portrait.selected(id, label)
        }
    }

    Column {
        id: top
        width: parent.width

        Rectangle { width: parent.width; height: 1; color: TarvoColors.menuDivider }
        LivePaneLoader {
            id: preview
            objectName: "portraitPreview"
            width: parent.width
            readonly property real paneHeight: {
                const pane = item as Item
                return pane && pane.implicitHeight > 0 ? pane.implicitHeight : width * 9 / 16
            }
            height: Math.min(paneHeight, (portrait.Window.height > 0 ? portrait.Window.height : portrait.height) * 0.4)
            sourceComponent: portrait.previewPane
            values: ({ selection: portrait.selection, highlightedId: portrait.highlightedId,
                       previewChannel: portrait.previewChannel, title: portrait.title,
                       previewUrl: portrait.previewUrl, compact: true })
        }
        Rectangle { width: parent.width; height: 1; color: TarvoColors.menuDivider }
        LiveChipStrip {
            id: dropdown
            objectName: "portraitDropdown"
            width: parent.width
            part: LiveChipStripModel.Dropdown
            selection: portrait.selection
            categories: portrait.categories
            groups: portrait.groups
            recentCount: portrait.recentCount
            unseenCount: portrait.unseenCount
            recordingsCount: portrait.recordingsCount
            onSelected: (id, label) => portrait.selected(id, label)
            onEditGroupsRequested: portrait.editGroupsRequested()
            onShowHideGroupsRequested: portrait.showHideGroupsRequested()
            onRecordingsRequested: portrait.recordingsRequested()
        }
    }

    LivePaneLoader {
        objectName: "portraitList"
        anchors.top: top.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: portrait.showsReminders ? portrait.remindersView : portrait.channelColumn
        values: portrait.showsReminders ? ({})
                                        : ({ selection: portrait.selection, highlightedId: portrait.highlightedId,
                                             title: portrait.title, attributions: narrow.portraitAttributions,
                                             reorderable: false, showRecents: false, header: chipRow })
    }
}
