import QtQuick
import TarvoTV
import TarvoTV.Home

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// The trending titles with their big rank numbers; a card opens its film's or series' page, the
// see-all tile (with more than 15) the whole list.
Belt {
    id: belt

    required property HomeScreenState home
    property real posterHeight: 260
    property bool viewAll: false

    signal opened(int source)

    function cardItem(source) {
        for (let i = 0; i < list.count; ++i) {
            const s = list.itemAtIndex(i)
            if (s && s.tile && s.tile.source === source) return s.tile
        }
        return null
    }
    property int returningTo: -1
    onEntered: {
        if (returningTo < 0) return
        const card = cardItem(returningTo)
        returningTo = -1
        if (card && !card.activeFocus) FocusKit.moveFocus(card)
    }
    // Focus coming back to a card is a return, not an entry: the row keeps its place.
    function focusCard(source) {
        belt.pageAboveClosed()
        belt.returningTo = source
        if (source >= 0 && source < list.count) list.positionViewAtIndex(source, ListView.Contain)
        const card = cardItem(source)
        return card ? FocusKit.moveFocus(card) : false
    }

    itemGap: 8
    itemHeight: posterHeight
    model: home.cards("top10")
    viewAllAction: viewAll ? (() => belt.home.viewAll("top10")) : null

    itemDelegate: HomeRankedPoster {
        id: card
        property var row: ({})
        readonly property int source: row?.source ?? -1
        objectName: "homeCard_top10_" + source
        rank: row?.rank ?? 1
        posterUrl: row?.poster ?? ""
        placeholder: row?.isSeries ? "tv" : "movie"
        posterHeight: belt.posterHeight
        Accessible.name: row?.title ?? ""
        onSelect: { belt.opened(card.source); belt.home.openCard("top10", card.source) }
    }
}
