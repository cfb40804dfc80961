pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The grid shown while the list loads: four rows of placeholder tiles in the grid's own columns,
// tile width and spacing; it does not scroll.
Item {
    id: skeleton

    readonly property int columns: PosterGridRules.columnsFor(width, height)
    readonly property real tileWidth: PosterGridRules.cellWidth(width, columns)
    readonly property int tileCount: columns * 4

    clip: true

    Grid {
        x: 16
        y: 16
        columns: skeleton.columns
        spacing: 16
        Repeater {
            model: skeleton.tileCount
            CatalogueSkeletonTile {
                width: skeleton.tileWidth
                height: PosterGridRules.cellHeight(skeleton.tileWidth)
            }
        }
    }
}
