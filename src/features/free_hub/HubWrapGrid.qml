pragma ComponentBehavior: Bound

import QtQuick

// A plain grid of equal cells for a free feature's results: `columns` cells 12 px apart per
// row, rows `rowHeight` high and 16 px apart; a cell after the last item stays empty. Focus
// entering the first row calls `firstRowFocused` (the page scrolls back up to its banner).
Column {
    id: grid
    objectName: "hubWrapGrid"

    property int itemCount: 0
    // A Component whose item gets `index`.
    property Component itemDelegate: null
    property real rowHeight: 186
    property int columns: 5
    readonly property int rows: columns > 0 ? Math.ceil(itemCount / columns) : 0
    readonly property real cellWidth: columns > 0 ? (width - (columns - 1) * 12) / columns : 0

    signal firstRowFocused()

    spacing: 16

    Repeater {
        model: grid.rows
        FocusScope {
            id: rowScope
            required property int index
            objectName: "hubWrapRow_" + index
            width: grid.width
            height: grid.rowHeight
            onActiveFocusChanged: if (activeFocus && index === 0) grid.firstRowFocused()
            Row {
                spacing: 12
                Repeater {
                    model: grid.columns
                    Item {
                        id: cell
                        required property int index
                        readonly property int item: rowScope.index * grid.columns + index
                        objectName: "hubWrapCell_" + item
                        width: grid.cellWidth
                        height: grid.rowHeight
                        Loader {
                            anchors.fill: parent
                            active: cell.item < grid.itemCount
                            sourceComponent: grid.itemDelegate
                            onLoaded: if (item) item.index = cell.item
                        }
                    }
                }
            }
        }
    }
}
