pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Home

// The trending short clips: portrait stills; selecting one opens the reel at that clip.
Belt {
    id: belt

    required property HomeScreenState home
    property real cardWidth: 162

    signal opened(int source)

    function focusCard(source) {
        const s = list.itemAtIndex(source)
        return s && s.tile ? FocusKit.moveFocus(s.tile) : false // qmllint disable type missing-property
    }

    model: home.cards("shorts")
    itemDelegate: HomeShortCard {
        id: card
        property var row: ({})
        objectName: "homeCard_shorts_" + (row.source ?? -1)
        width: belt.cardWidth
        label: row.title ?? ""
        thumb: row.poster ?? ""
        onSelect: { belt.opened(row.source); belt.home.openCard("shorts", row.source) }
    }
}
