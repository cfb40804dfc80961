import QtQuick
import TarvoTV
import TarvoTV.Home

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// The trending short clips: portrait stills; selecting one opens the reel at that clip.
Belt {
    id: belt

    required property HomeScreenState home
    property real cardWidth: 162

    signal opened(int source)

    function cardItem(source) {
        const s = list.itemAtIndex(source)
        return s && s.tile ? s.tile : null // qmllint disable type
    }
    // Focus coming back to a card is a return, not an entry: the row keeps its place.
    function focusCard(source) {
        if (!belt.activeFocus) belt.pageAboveClosed()
        const s = list.itemAtIndex(source)
        return s && s.tile ? FocusKit.moveFocus(s.tile) : false // qmllint disable type
    }

    model: home.cards("shorts")
    itemDelegate: HomeShortCard {
        id: card
        property var row: ({})
        objectName: "homeCard_shorts_" + (row?.source ?? -1)
        width: belt.cardWidth
        label: row?.title ?? ""
        thumb: row?.poster ?? ""
        onSelect: { belt.opened(row?.source); belt.home.openCard("shorts", row?.source) }
    }
}
