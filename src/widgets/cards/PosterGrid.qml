pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The scrolling grid of poster tiles. Tiles are built lazily; the arrow keys move one tile at a
// time and hold at the row ends, Up from the first row asks the screen, and Down from the last
// row leaves through the directional search; Page Up and Page Down move a screenful of rows (the
// rules are PosterGridRules').
//
// The tiles are the rows of `model` (any list model, in practice a RowListModel). Each tile made
// from `itemDelegate` is handed, when it declares them, `property int index` (its row, kept up to
// date as rows come and go) and `property var row`: the view's object for that row, with one
// property per role of the model (`row.title`), updated in place when the row changes. Rows
// inserted, moved or changed keep the other tiles, the focused one and the scroll position; when
// the focused tile's row is removed, focus goes to the tile that takes its place, or to the new
// last tile when it was the last.
FocusScope {
    id: grid

    property QtObject model: null
    readonly property int itemCount: view.count
    // The tile of one row: a focusable (usually a PosterCard), see above.
    property Component itemDelegate: null
    // function() -> bool: Up on a tile of the first row; true when the screen moved focus.
    property var upFromTop: null

    readonly property int columns: PosterGridRules.columnsFor(width, height)
    readonly property real tileWidth: PosterGridRules.cellWidth(width, columns)
    readonly property real tileHeight: PosterGridRules.cellHeight(tileWidth)
    readonly property alias view: view

    // Gives focus to the first tile that is built; true when one took it.
    function focusFirst() {
        for (let i = 0; i < itemCount; ++i) {
            const t = tileAt(i)
            if (t) return FocusKit.moveFocusFirst([t])
        }
        return false
    }

    // The tile of an index, or null when it is not built (far from the visible area).
    function tileAt(i) {
        const cell = view.itemAtIndex(i)
        return cell ? cell.tile : null // qmllint disable type
    }

    function focusedIndex() {
        for (let i = 0; i < view.contentItem.children.length; ++i) {
            const cell = view.contentItem.children[i]
            if (cell.tile !== undefined && cell.tile && cell.tile.activeFocus) return cell.cellIndex
        }
        return -1
    }

    function handleKey(event) {
        const i = focusedIndex()
        if (i < 0) return false
        const pageRows = Math.max(1, Math.floor(view.height / view.cellHeight))
        const m = PosterGridRules.move(i, columns, itemCount, event.key, pageRows)
        switch (m.step) {
        case PosterGridRules.Stay:
            return true
        case PosterGridRules.MoveTo:
            // A page away the tile may not be built yet.
            if (!tileAt(m.target)) view.positionViewAtIndex(m.target, GridView.Contain)
            return FocusKit.moveFocus(tileAt(m.target))
        case PosterGridRules.UpFromTop:
            return typeof upFromTop === "function" ? upFromTop() === true : false
        case PosterGridRules.LeaveDown:
            FocusKit.moveFocusDirectionally(FocusKit.Down)
            return true
        }
        return false
    }

    Keys.onPressed: (event) => { event.accepted = grid.handleKey(event) }

    RemovedRowFocus {
        model: grid.model
        focusedIndex: grid.focusedIndex
        refocus: (at) => {
            view.forceLayout() // the view's count and tiles follow the model from here
            const i = Math.min(at, grid.itemCount - 1)
            if (i < 0) return
            view.positionViewAtIndex(i, GridView.Contain)
            FocusKit.moveFocus(grid.tileAt(i))
        }
    }

    // Clips at the grid's own edges, so the 16 px padding still shows a focused tile's glow.
    Item {
        anchors.fill: parent
        clip: true

    GridView {
        id: view
        objectName: "posterGridView"
        x: 16
        width: grid.columns * cellWidth + 1
        height: grid.height
        topMargin: TarvoSpacing.lg
        cellWidth: grid.tileWidth + 16
        cellHeight: grid.tileHeight + 16
        model: grid.model
        keyNavigationEnabled: false
        // No current item: the view would move focus and scroll to it when rows come and go.
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        // A row and a half of tiles either side stay built, so a key move finds its target.
        cacheBuffer: Math.round(cellHeight * 1.5)
        // A new list (another category, order or search) takes the tiles it replaces instead of
        // building them again: building a screenful of tiles held a category switch for 0.1 s.
        reuseItems: true

        delegate: Item {
            id: cell
            required property int index
            required property var model
            readonly property int cellIndex: index
            readonly property Item tile: loader.item as Item
            width: grid.tileWidth
            height: grid.tileHeight
            Loader {
                id: loader
                width: grid.tileWidth
                height: grid.tileHeight
                sourceComponent: grid.itemDelegate
                onLoaded: {
                    item.width = Qt.binding(() => grid.tileWidth)
                    if ("index" in item) item.index = Qt.binding(() => cell.index)
                    // Bound: a reused cell shows the row it is given next.
                    if ("row" in item) item.row = Qt.binding(() => cell.model)
                    item.objectName = Qt.binding(() => "poster" + cell.index)
                }
            }
        }
    }
    }
}
