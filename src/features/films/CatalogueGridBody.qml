import QtQuick
import TarvoTV
import TarvoTV.Films

// The paged poster grid of the catalogue. Unbound on purpose: the kit's grid builds the tile
// component in its own context, which Qt refuses for a component of a bound file.
PosterGrid {
    id: posters

    required property CatalogueGridState logic
    // function() -> bool: Up from the first row when the caller has no action for it.
    property var upFallback: null

    objectName: "catalogueGrid"
    model: logic.tiles
    upFromTop: () => {
        if (!posters.logic.hasUpFromTop) return false
        posters.logic.upFromTop()
        return true
    }
    onColumnsChanged: logic.setColumns(columns)
    Component.onCompleted: logic.setColumns(columns)

    // Every scroll position goes to the state, which pages in more titles near the end. Only a
    // move of the laid-out view counts: while the layout settles the extents are not yet true.
    function reportScroll() {
        const v = posters.view
        if (!(v.height > 0) || !(v.width > 0)) return
        const offset = v.contentY - v.originY + v.topMargin
        const max = Math.max(0, v.contentHeight + v.topMargin + v.bottomMargin - v.height)
        posters.logic.scrolled(offset, max)
    }
    Connections {
        target: posters.view
        function onContentYChanged() { posters.reportScroll() }
    }

    itemDelegate: CatalogueTile {
        logic: posters.logic // qmllint disable unqualified
        grid: posters // qmllint disable unqualified
    }
}
