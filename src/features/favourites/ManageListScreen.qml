pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The list editor of one kind of favourites or one group: numbered rows with their buttons, Done
// at the end of the title line. The rules (moves, saves, removals, where focus goes) are
// ManageListState's; Back still saves the order on screen.
ManageShell {
    id: screen
    objectName: "manageListScreen"

    required property ManageListState logic
    readonly property bool compact: ManageKit.compact(screen.width)
    readonly property real extent: (screen.compact ? 108 : 64) + TarvoSpacing.sm

    // The view takes in the rows' changes at its next layout; the row asked for is there only then.
    function rowAt(index: int): ManageListRow {
        list.forceLayout()
        return list.itemAtIndex(index) as ManageListRow
    }
    // The moved row's slot, with the one above or below it, stays in sight.
    function follow(index: int) {
        const top = index * screen.extent + 8
        const offset = list.contentY - list.originY
        const view = list.height
        let target = -1
        if (top < offset) target = top - screen.extent
        else if (top + screen.extent > offset + view) target = top + 2 * screen.extent - view
        if (target < 0 && top >= offset) return
        const max = Math.max(0, list.contentHeight + 8 + 56 - view)
        list.contentY = list.originY + Math.max(0, Math.min(target, max))
    }
    function focusButton(index: int, button: string, retry: bool) {
        if (button === "back" || index < 0) { screen.backButton.forceActiveFocus(); return }
        const row = screen.rowAt(index)
        const target = row ? row.button(button) : null
        if (target && FocusKit.moveFocus(target)) return
        if (retry) Later.call(() => screen.focusButton(index, button, false))
        else screen.backButton.forceActiveFocus()
    }
    function seat() {
        const first = screen.rowAt(0)
        const wanted = first ? first.button(screen.logic.shownCount === 1 ? "groups" : "down") : null
        FocusKit.moveFocusFirst([wanted, doneButton, screen.backButton])
    }
    function seatIfLost() {
        if (!screen.RootNavigator.isCurrent) return
        const f = screen.Window.activeFocusItem
        if (!f || !screen.activeFocus || f instanceof FocusScope) screen.seat()
    }

    title: screen.logic.title
    hint: screen.logic.shownCount > 0 ? Strings.tr("reorder_hint", Strings.revision) : ""
    onReseatRequested: screen.seat()
    trailing: ManageButton {
        id: doneButton
        objectName: "manageListDone"
        icon: "check"
        label: Strings.tr("done", Strings.revision)
        buttonStyle: ManageButton.Style.Primary
        onPressed: screen.logic.done()
    }
    RootNavigator.popGuard: function () { screen.logic.leftByBack(); return true }

    Connections {
        target: screen.logic
        function onFocusRequested(index: int, button: string, follow: bool) {
            Later.call(() => {
                if (!screen.RootNavigator.isCurrent) return
                if (follow) screen.follow(index)
                screen.focusButton(index, button, true)
            })
        }
        function onReseatWanted() { Later.call(screen.seatIfLost) }
        function onReadyChanged() { Later.call(screen.seat) }
        function onCloseReady() {
            const nav = screen.RootNavigator.navigator
            if (nav && nav.currentPage === screen) nav.pop()
            else screen.logic.keepOpen()
        }
    }

    ManageSpinner {
        anchors.centerIn: parent
        visible: !screen.logic.ready
    }
    EmptyState {
        objectName: "manageListEmpty"
        anchors.fill: parent
        visible: screen.logic.ready && screen.logic.shownCount === 0
        icon: screen.logic.isGroup ? "star_outline" : "favorite_border"
        title: Strings.tr(screen.logic.isGroup ? "group_empty" : "favourites_tab_empty", Strings.revision)
    }
    ListView {
        id: list
        objectName: "manageListRows"
        // A list whose direction changes makes its rows again and drops the focus with them: the
        // rows mirror themselves instead.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: false
        visible: screen.logic.ready && screen.logic.shownCount > 0
        anchors.fill: parent
        anchors.leftMargin: TarvoSpacing.lg
        anchors.rightMargin: TarvoSpacing.lg
        topMargin: 8
        bottomMargin: 56
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        model: screen.logic.rows
        delegate: ManageListRow {
            width: list.width
            compact: screen.compact
            focusedRow: screen.logic.focusedKey === rowKey
            onMoveRequested: (delta) => screen.logic.move(index, delta)
            onGroupsRequested: screen.logic.addToGroups(index)
            onRemoveRequested: screen.logic.remove(index)
            onFocusEntered: (up) => screen.logic.rowFocused(rowKey, up)
            onFocusLeft: screen.logic.rowLeft(rowKey)
        }
    }
    ManageNotice { text: screen.logic.message }
}

