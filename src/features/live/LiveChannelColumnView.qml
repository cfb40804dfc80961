pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The list pane of the live tab: the search field, the pill bars, the section label and the
// channel rows (48 px each) of the tab's selection. LiveChannelColumn decides what is listed
// and where focus goes back to; this lays it out and reports focus, taps and keys.
FocusScope {
    id: pane

    property LiveScreenState screenState: null
    // True when the screen moves focus into the list through row 0 (Left then goes to the rail).
    property bool screenFirstRow: true
    // The shared lists' direction pills; off where the body around the column has its own toggle.
    property bool sharedToggle: true
    // A list of its own instead of the tab's selection (the shared lists of the narrow layout),
    // with its title and the line under each row.
    property string listSelection: ""
    property string listTitle: ""
    property var listAttributions: ({})
    readonly property LiveChannelColumn column: logic
    readonly property Item firstEntry: list.count > 0 ? list.itemAtIndex(0) : search.button
    readonly property bool favouritesBar: logic.selection === "__favourites__" || logic.selection.startsWith("__group__")
    readonly property bool recentsBar: logic.selection === "__recent__"

    signal sheetRequested(int row)
    signal rightRequested()

    function firstPill() {
        if (pane.favouritesBar) return reorderPill
        if (pane.recentsBar) return recentsEditPill
        return null
    }
    function focusAbove() {
        const pill = pane.firstPill()
        if (pill && pill.visible) pill.forceActiveFocus()
        else search.button.forceActiveFocus()
    }
    function showMessage(text, ms) { snack.show(text, ms) }
    function confirmClear() {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveConfirmDialog.qml"), {
            objectName: "liveClearRecentsDialog", title: Strings.tr("live_recents_clear_title", Strings.revision),
            body: Strings.tr("live_recents_clear_body", Strings.revision), confirmText: Strings.tr("clear", Strings.revision) })
        const dialog = session ? session.view as LiveConfirmDialog : null
        if (!dialog) return
        dialog.answered.connect((yes) => { if (yes && pane && pane.visible) logic.clearRecents() })
    }
    function openRecentsManager() {
        const nav = pane.RootNavigator.navigator
        if (nav) nav.push(recentsPage, { showAppBar: true })
    }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    LiveChannelColumn {
        id: logic
        screenState: pane.screenState
        selection: pane.listSelection !== "" ? pane.listSelection : pane.screenState ? pane.screenState.selectedId : ""
        label: pane.listSelection !== "" ? pane.listTitle : pane.screenState ? pane.screenState.railLabel : ""
        attributions: pane.listAttributions
        selectedIdentity: pane.screenState ? pane.screenState.highlightedId : ""
        onFocusWanted: function(index) {
            if (index < 0) {
                const ok = search.button.visible
                if (ok) search.button.forceActiveFocus()
                logic.focusResult(ok)
                return
            }
            const row = list.itemAtIndex(index)
            if (row) row.forceActiveFocus()
            logic.focusResult(row !== null)
        }
        onRevealRow: function(index) {
            const top = index * 48
            if (top < list.contentY || top + 48 > list.contentY + list.height)
                list.contentY = Math.max(0, Math.min(top, list.contentHeight - list.height))
        }
        onMessage: function(text) { pane.showMessage(text, 0) }
    }
    Component {
        id: recentsPage
        LiveRecentsManagePage {}
    }
    TextController {
        id: searchText
        onTextChanged: logic.searchTextChanged(text)
    }

    Column {
        id: head
        width: parent.width
        spacing: TarvoSpacing.sm
        TvSearchField {
            id: search
            objectName: "liveSearchField"
            width: parent.width
            controller: searchText
            hint: logic.searchHint
            downHandler: function() {
                const pill = pane.firstPill()
                if (pill && pill.visible) return FocusKit.moveFocus(pill)
                return FocusKit.moveFocus(list.count > 0 ? list.itemAtIndex(0) : null)
            }
        }
        StyledText {
            objectName: "liveSectionLabel"
            visible: text !== ""
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            textStyle: TarvoType.labelSmall
            font.letterSpacing: Strings.letterSpacing(1.2, Strings.revision)
            color: TarvoColors.textTertiary
            text: logic.sectionLabel
        }
        Flow {
            id: favouritesPills
            visible: pane.favouritesBar
            width: parent.width
            spacing: TarvoSpacing.sm
            Keys.onUpPressed: (e) => { e.accepted = true; search.button.forceActiveFocus() }
            LivePill {
                id: reorderPill
                objectName: "liveFavReorder"
                icon: "swap_vert"
                label: Strings.tr("reorder", Strings.revision)
                onSelect: logic.reorderShown()
            }
            LivePill {
                objectName: "liveEditGroups"
                icon: "playlist_add"
                label: Strings.tr("edit_groups", Strings.revision)
                onSelect: if (pane.screenState) pane.screenState.editGroups()
            }
        }
        Flow {
            visible: pane.recentsBar
            width: parent.width
            spacing: TarvoSpacing.sm
            Keys.onUpPressed: (e) => { e.accepted = true; search.button.forceActiveFocus() }
            LivePill {
                id: recentsEditPill
                objectName: "liveRecentsEdit"
                icon: "playlist_remove"
                label: Strings.tr("live_recents_edit", Strings.revision)
                onSelect: pane.openRecentsManager()
            }
            LivePill {
                objectName: "liveRecentsClear"
                icon: "delete_sweep"
                label: Strings.tr("live_recents_clear", Strings.revision)
                onSelect: pane.confirmClear()
            }
        }
        Flow {
            visible: logic.sharedBar && pane.sharedToggle
            width: parent.width
            spacing: TarvoSpacing.sm
            Keys.onUpPressed: (e) => { e.accepted = true; search.button.forceActiveFocus() }
            LivePill {
                objectName: "liveSharedReceived"
                icon: "call_received"
                label: Strings.tr("shared_with_me", Strings.revision)
                selected: logic.selection !== "__shared_by_me__"
                onSelect: if (pane.screenState) pane.screenState.selectMode(LiveScreenState.SharedWithMe)
            }
            LivePill {
                objectName: "liveSharedSent"
                icon: "call_made"
                label: Strings.tr("shared_by_me", Strings.revision)
                selected: logic.selection === "__shared_by_me__"
                onSelect: if (pane.screenState) pane.screenState.selectMode(LiveScreenState.SharedByMe)
            }
        }
    }

    Item {
        id: body
        anchors.top: head.bottom
        anchors.topMargin: TarvoSpacing.sm
        anchors.bottom: parent.bottom
        width: parent.width

        // Loading: twelve bars at the row height.
        Column {
            objectName: "liveListSkeleton"
            visible: logic.listState === "loading"
            width: parent.width
            spacing: 0
            Repeater {
                model: 12
                Item {
                    width: body.width
                    height: 48
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 6
                        radius: 4
                        color: TarvoColors.bgTertiary
                        opacity: 0.6
                    }
                }
            }
        }
        EmptyState {
            objectName: "liveListError"
            anchors.fill: parent
            visible: logic.listState === "error"
            icon: "error_outline"
            title: Strings.tr("couldnt_load_channels", Strings.revision)
            message: Strings.tr("pull_down_to_retry", Strings.revision)
        }
        EmptyState {
            objectName: "liveListEmpty"
            anchors.fill: parent
            visible: logic.listState === "empty"
            icon: logic.emptyKind === "favourites" ? "favorite_border" : (logic.emptyKind === "expired" ? "report_gmailerrorred" : "tv")
            title: Strings.tr(logic.emptyKind === "favourites" ? "no_favourite_channels"
                              : logic.emptyKind === "expired" ? "playlist_expired_title" : "no_channels_here", Strings.revision)
            message: Strings.tr(logic.emptyKind === "favourites" ? "add_favourites_hint"
                                : logic.emptyKind === "expired" ? "" : "try_category_or_search", Strings.revision)
        }

        ListView {
            id: list
            objectName: "liveChannelList"
            // Page Up and Page Down move a screenful of rows.
            Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
            anchors.fill: parent
            visible: logic.listState === "data"
            clip: true
            reuseItems: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            model: logic.rows
            delegate: LiveChannelRow {
                width: list.width
                lastRow: index === list.count - 1
                onTapped: (row) => logic.tap(row)
                onLongPressed: (row) => pane.sheetRequested(row)
                onFocusMoved: function(row, on) {
                    if (on) {
                        logic.rowFocused(row)
                        list.positionViewAtIndex(row, ListView.Contain)
                    } else {
                        logic.rowFocusLost()
                    }
                }
                onUpFromFirst: pane.focusAbove()
                onLeftPressed: if (pane.screenFirstRow) logic.leftFromRow()
                onRightPressed: pane.rightRequested()
            }
        }
    }

    LiveSnack {
        id: snack
        objectName: "liveColumnMessage"
    }

    // The tab's channel tap and record flows: their messages, and their questions answered here.
    Connections {
        target: pane.screenState
        ignoreUnknownSignals: true
        function onSnackRequested(text) { snack.show(text, 3000) }
        function onConfirmRequested(title, body, actionLabel) {
            const state = pane.screenState
            const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveConfirmDialog.qml"), {
                objectName: "liveTapQuestion", title: title, body: body, confirmText: actionLabel })
            const dialog = session ? session.view as LiveConfirmDialog : null
            if (!dialog) {
                state.answerConfirm(false)
                return
            }
            let answered = false
            dialog.answered.connect((yes) => {
                if (answered) return
                answered = true
                state.answerConfirm(yes)
            })
            dialog.closeRequested.connect(() => {
                if (answered) return
                answered = true
                state.answerConfirm(false)
            })
        }
    }
}
