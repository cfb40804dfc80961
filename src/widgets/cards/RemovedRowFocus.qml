import QtQuick

// Keeps focus in a list widget when the focused tile's row leaves its model: the tile goes with
// its delegate, so once the view has caught up `refocus` is called with the first removed row,
// where the neighbour that took its place now is (it may equal the new count).
QtObject {
    id: keeper

    property QtObject model: null
    // function() -> int: the focused tile's row, -1 for none.
    property var focusedIndex: null
    // function(index): focus the tile that stands at `index` now (or the nearest there is).
    property var refocus: null

    property int pending: -1

    function settle() {
        const at = pending
        pending = -1
        if (at >= 0 && typeof refocus === "function") refocus(at) // qmllint disable type
    }

    readonly property Connections watch: Connections {
        target: keeper.model
        ignoreUnknownSignals: true
        function onRowsAboutToBeRemoved(parent, first, last) {
            const i = typeof keeper.focusedIndex === "function" ? keeper.focusedIndex() : -1 // qmllint disable type
            if (i >= first && i <= last) keeper.pending = first
        }
        function onRowsRemoved() {
            if (keeper.pending >= 0) Later.call(keeper.settle)
        }
    }
}
