import QtQuick
import TarvoTV
import TarvoTV.Favourites

// A favourite film or series as a poster card with its display title and a year and playlist
// line, grown to 1.04 while it holds the focus the keys brought it (not under the mouse).
PosterCard {
    id: tile

    property var row: ({})

    title: row?.searchTitle ?? ""
    shownTitle: row?.title ?? ""
    posterUrl: row?.image ?? ""
    subtitle: row?.subtitle ?? ""
    fallbackId: row?.fallbackId ?? ""
    playlistId: row?.playlistId ?? ""
    isSeries: (row?.kind ?? "") === "series"
    transformOrigin: Item.Top
    scale: tile.focused && HubHighlightMode.keys ? 1.04 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
}
