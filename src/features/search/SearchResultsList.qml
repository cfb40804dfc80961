pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV.Search

// The sections of the shown tab: a header per kind, then one row per hit.
ListView {
    id: list

    required property SearchScreenState logic
    // function() -> bool: Up on the very first row; true when focus moved.
    property var upHandler: null

    clip: true
    spacing: 2
    model: logic.rows
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds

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
