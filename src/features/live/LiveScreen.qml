import QtQuick
import TarvoTV
import TarvoTV.Live

// The Live TV tab: the header row on wide screens and the body of the current mode. Behaviour is
// in LiveScreenState. The wide body holds the category rail, the channel column and a stand-in
// preview (the chosen channel's name) until the preview pane lands; the slots below take the
// views other features and later work supply.
FocusScope {
    id: screen
    objectName: "liveScreen"

    // Supplied by the app: the unusable-line panel, the add-playlist page (pushed with
    // showAppBar), the guide sources page, and the playlist edit dialog (openFor(id), done).
    property Component expiredPanel: null
    property Component addPlaylistPage: null
    property Component epgSourcesPage: null
    property Component editDialog: null
    // Bodies built elsewhere; without them a stand-in shows. The portrait layout (chip strip,
    // group picker and list under a compact preview) and the narrow shared lists take the
    // screen state as `screenState`.
    property Component portraitBody: null
    property Component narrowSharedBody: null
    property Component recordingsBody: null
    property Component remindersBody: null
    // The live categories page of the settings (show and hide groups); until it is supplied the
    // controls that open it say that it comes later.
    property Component liveCategoriesPage: null

    readonly property alias screenState: live
    readonly property bool wide: width >= 600

    LiveScreenState {
        id: live
        wide: screen.wide
    }

    function focusChip(position) {
        const chip = headerRow.chipFor(position)
        return chip && chip.visible ? FocusKit.moveFocus(chip) : false
    }

    function showPicker() {
        if (live.playlistCount === 0) return
        const overlay = picker.parent
        const box = headerRow.playlistBox
        let anchor = Qt.rect(0, 0, 0, 0)
        if (box.width > 0 && overlay) {
            const p = box.mapToItem(overlay, 0, 0)
            anchor = Qt.rect(p.x, p.y, box.width, box.height)
        }
        const size = overlay ? Qt.size(overlay.width, overlay.height) : Qt.size(screen.width, screen.height)
        const g = live.pickerGeometry(anchor, size, 0)
        picker.x = g.x
        picker.y = g.y
        picker.width = g.width
        picker.maxHeight = g.height
        picker.open()
    }

    function pushFromPicker(result, page) {
        const nav = screen.RootNavigator.navigator
        if (!nav || !page) return
        const pushed = nav.push(page, { showAppBar: true })
        if (!pushed) return
        if (pushed.done) pushed.done.connect(function() { nav.pop() })
        if (pushed.back) pushed.back.connect(function() { nav.maybePop() })
        const pushedDepth = nav.depth
        const watcher = function() {
            if (nav.depth >= pushedDepth) return
            nav.depthChanged.disconnect(watcher)
            live.pickerPageClosed(result)
        }
        nav.depthChanged.connect(watcher)
    }

    function openLiveCategories() {
        const nav = screen.RootNavigator.navigator
        if (screen.liveCategoriesPage && nav) nav.push(screen.liveCategoriesPage)
        else screenSnack.show(live.laterNotice("show_hide_groups"), 3000)
    }

    function editPlaylist(playlistId) {
        if (!screen.editDialog) return
        const dialog = screen.editDialog.createObject(picker.parent)
        if (!dialog) return
        dialog.done.connect(function() { dialog.destroy() })
        dialog.openFor(playlistId)
    }

    LivePlaylistPicker {
        id: picker
        objectName: "livePlaylistPicker"
        screenState: live
        onEditRequested: function(playlistId) { screen.editPlaylist(playlistId) }
        onFinished: function(result) {
            const page = live.pickerResult(result)
            const component = page === "add_playlist" ? screen.addPlaylistPage
                            : page === "add_epg" ? screen.epgSourcesPage : null
            if (component) screen.pushFromPicker("__" + page + "__", component)
            else if (page !== "") live.pageNotThere(page)
        }
    }

    // Full-size messages in place of the modes.
    Loader {
        anchors.fill: parent
        active: live.message !== ""
        sourceComponent: live.message === "expired" ? (screen.expiredPanel ? screen.expiredPanel : noLine) : noRepository
    }
    Component {
        id: noRepository
        EmptyState {
            objectName: "liveNoRepository"
            icon: "live_tv"
            title: Strings.tr("no_live_tv_yet", Strings.revision)
            message: Strings.tr("add_xtream_to_watch_live", Strings.revision)
        }
    }
    Component {
        id: noLine
        EmptyState { icon: "report_gmailerrorred"; title: Strings.tr("playlist_expired_title", Strings.revision) }
    }

    DpadRescue {
        id: rescue
        anchors.fill: parent
        visible: live.message === ""
        focus: visible
        upHandler: function() { return screen.focusChip(live.mode) || screen.focusChip(LiveScreenState.AllChannels) }
        onLost: {
            if (!FocusKit.moveFocus(body.item ? body.item.firstEntry : null) && !screen.focusChip(live.mode)) // qmllint disable type
                screen.focusChip(LiveScreenState.AllChannels)
        }

        LiveHeaderRow {
            id: headerRow
            objectName: "liveHeader"
            width: parent.width
            height: screen.wide ? implicitHeight : 0
            visible: screen.wide
            screenState: live
            onPickerRequested: screen.showPicker()
        }

        Loader {
            id: body
            objectName: "liveBody"
            anchors.top: headerRow.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            sourceComponent: {
                if (live.mode === LiveScreenState.Recordings) return screen.recordingsBody ? screen.recordingsBody : recordingsStandIn
                if (!screen.wide) {
                    if (live.mode === LiveScreenState.Reminders) return screen.remindersBody ? screen.remindersBody : remindersStandIn
                    if (live.mode === LiveScreenState.SharedWithMe || live.mode === LiveScreenState.SharedByMe)
                        return screen.narrowSharedBody ? screen.narrowSharedBody : sharedNarrow
                    return screen.portraitBody ? screen.portraitBody : portraitStandIn
                }
                return threePanes
            }
            onLoaded: if (item && item.hasOwnProperty("screenState")) item.screenState = live
            // Up from the top of the body goes to the current mode's button.
            Keys.onPressed: function(event) {
                const chip = headerRow.chipFor(live.mode)
                if (chip && screen.wide && FocusKit.handleChipContentUp(body, event, chip)) event.accepted = true
            }
        }
    }

    Component {
        id: threePanes
        LiveThreePanes {
            // qmllint disable unqualified
            screenState: live
            remindersBody: screen.remindersBody
            onLiveCategoriesRequested: screen.openLiveCategories()
            // qmllint enable unqualified
        }
    }
    // The shared modes below 600 px: the received or the sent list under the direction toggle.
    Component {
        id: sharedNarrow
        LiveSharedNarrow {
            objectName: "liveSharedNarrow"
            readonly property Item firstEntry: toggle.visible ? toggle : null
            // qmllint disable unqualified
            sharedByMe: live.mode === LiveScreenState.SharedByMe
            tvDevice: live.tvDevice
            sentView: live.sharedSentView
            listBody: listPreview
            // qmllint enable unqualified
            onSideChosen: (sent) => live.chooseSharedSide(sent)
        }
    }
    Component {
        id: listPreview
        LiveListPreviewBody { screenState: live } // qmllint disable unqualified
    }
    // The narrow body: the portrait layout with its chip row and dropdown, over the stand-in
    // preview and channel list until those panes land.
    Component {
        id: portraitStandIn
        LivePortraitLayout {
            id: portrait
            objectName: "livePortrait"
            readonly property Item firstEntry: dropdownStrip
            // qmllint disable unqualified
            selection: live.selectedId
            highlightedId: live.highlightedId
            title: live.railLabel
            unseenCount: live.unseenShared
            // qmllint enable unqualified
            previewPane: Component {
                LivePreviewPane { screenState: live; compact: true } // qmllint disable unqualified
            }
            channelColumn: Component {
                LiveChannelColumnView {
                    objectName: "liveColumn"
                    screenState: live // qmllint disable unqualified
                    screenFirstRow: false
                }
            }
            onSelected: (id, label) => live.selectCategory(id, label)
            onShowHideGroupsRequested: screen.openLiveCategories() // qmllint disable unqualified
            onEditGroupsRequested: live.editGroups() // qmllint disable unqualified
        }
    }
    LiveSnack {
        id: screenSnack
        objectName: "liveScreenSnack"
    }

    Component {
        id: recordingsStandIn
        EmptyState {
            objectName: "liveRecordingsStandIn"
            readonly property Item firstEntry: null
            icon: "fiber_manual_record"
            title: Strings.tr("recordings", Strings.revision)
        }
    }
    Component {
        id: remindersStandIn
        EmptyState {
            objectName: "liveRemindersStandIn"
            readonly property Item firstEntry: null
            icon: "notifications_active"
            title: Strings.tr("reminders", Strings.revision)
        }
    }
}
