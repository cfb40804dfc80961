pragma ComponentBehavior: Bound

import QtQuick

// The result grid of the podcast and audiobook pages: five equal cells a row, rows 186 px high,
// as tall as its rows (the page scrolls it). Focus entering the first row calls `firstRowFocused`.
GridView {
    id: grid

    property string placeholderIcon: "mic_none"
    signal picked(int index)
    signal firstRowFocused()

    readonly property int columns: 5
    interactive: false
    height: Math.ceil(count / columns) * cellHeight
    cellWidth: Math.floor(width / columns)
    cellHeight: 186 + 16
    delegate: Item {
        id: cell
        required property int index
        required property string title
        required property string line
        required property string image
        width: grid.cellWidth
        height: grid.cellHeight
        AudioTile {
            objectName: grid.objectName + "_" + cell.index
            width: cell.width - 12
            height: 186
            title: cell.title
            line: cell.line
            image: cell.image
            placeholderIcon: grid.placeholderIcon
            onSelect: grid.picked(cell.index)
            onFocusChange: (on) => { if (on && cell.index < grid.columns) grid.firstRowFocused() }
        }
    }
}
