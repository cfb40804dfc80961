pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// One cell of the catalogue grid: a poster card, or a placeholder of the row that shows more
// titles follow. The arrows move over the shown titles only (the placeholders never take focus);
// the moves themselves are PosterGridRules'.
FocusScope {
    id: tile

    required property CatalogueGridState logic
    required property PosterGrid grid
    property int index: -1
    property var row: null

    readonly property bool placeholder: row ? row.placeholder === true : false

    implicitHeight: placeholder ? skeletonTile.implicitHeight : card.implicitHeight

    Keys.onPressed: (event) => {
        const m = PosterGridRules.move(tile.index, tile.grid.columns, tile.logic.shownCount, event.key)
        switch (m.step) {
        case PosterGridRules.Stay:
            event.accepted = true
            break
        case PosterGridRules.MoveTo: {
            // A page that just came in may not be applied to the view yet, and until it is the
            // view's indexes are the old ones (the placeholders sit where new titles go): apply
            // it before looking the target up, and never hand focus to a placeholder.
            const view = tile.grid.view
            view.forceLayout()
            let target = tile.grid.tileAt(m.target)
            if (!target) {
                view.positionViewAtIndex(m.target, GridView.Contain)
                target = tile.grid.tileAt(m.target)
            }
            event.accepted = target && !(target as CatalogueTile).placeholder ? FocusKit.moveFocus(target) : true
            break
        }
        case PosterGridRules.UpFromTop:
            if (tile.logic.hasUpFromTop) {
                tile.logic.upFromTop()
                event.accepted = true
            } else {
                // The search box spans the row above; the directional search would pick the
                // narrower pill whose centre is nearer.
                event.accepted = typeof tile.grid.upFallback === "function" && tile.grid.upFallback() === true
            }
            break
        case PosterGridRules.LeaveDown:
            // More titles follow: they come in as the grid scrolls, so stay on this row.
            event.accepted = tile.logic.hasMore
            break
        }
    }

    CatalogueSkeletonTile {
        id: skeletonTile
        visible: tile.placeholder
        width: tile.width
    }
    PosterCard {
        id: card
        visible: !tile.placeholder
        enabled: !tile.placeholder
        focus: true
        width: tile.width
        title: tile.row ? tile.row.title : ""
        posterUrl: tile.row ? tile.row.poster : ""
        subtitle: tile.row ? tile.row.subtitle : ""
        rating: tile.row ? tile.row.rating : ""
        playlistId: tile.row ? tile.row.playlistId : ""
        fallbackId: tile.row ? tile.row.titleId : ""
        adult: tile.row ? tile.row.adult === true : false
        isSeries: tile.logic.isSeries
        showPlaylistMark: tile.logic.showMarks
        onSelect: tile.logic.open(tile.index)
    }
}
