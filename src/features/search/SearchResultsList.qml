pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Search

// The sections of the shown tab: a header per kind, then one row per hit.
ListView {
    id: list
    // Page Up and Page Down move a screenful of rows.
    Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }

    required property SearchScreenState logic
    // function() -> bool: Up on the very first row; true when focus moved.
    property var upHandler: null

    clip: true
    spacing: 2
    model: logic.rows
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    // The rows move the focus themselves (geometric moves); the list only hands it on.
    keyNavigationEnabled: false
    // Focus arriving on the list itself (an arrow from above) goes on to the first hit.
    onActiveFocusChanged: {
        if (!activeFocus) return
        const first = list.firstRow()
        if (first) FocusKit.moveFocus(first)
    }

    // The first hit's row (it follows the first header), or null when there is none.
    function firstRow() {
        if (!list.visible || list.count < 2) return null
        list.positionViewAtBeginning()
        const holder = list.itemAtIndex(1) as SearchResultRow
        return holder && holder.visible ? holder.focusable : null
    }

    delegate: SearchResultRow {
        width: list.width
        upHandler: list.upHandler
        onOpen: (row) => list.logic.open(row)
    }
}
