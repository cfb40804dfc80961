import QtQuick
import TarvoTV

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// One rail of the watch list: poster cards 130 px wide; selecting one reports its place.
Belt {
    id: rail

    signal opened(int source)
    // The rail's first card exists, so the page can give it the focus.
    signal firstCardReady()

    // The first card, null until the row has made it.
    function firstCard() {
        const slot = list.itemAtIndex(0)
        return slot ? slot.tile : null // qmllint disable type
    }

    width: parent ? parent.width : 0
    itemHeight: 250
    itemGap: 12
    sideInset: 16

    itemDelegate: PosterCard {
        id: card
        property var row: ({})
        readonly property int source: row?.source ?? -1
        objectName: rail.objectName + "Card_" + source
        width: 130
        title: row?.title ?? ""
        shownTitle: row?.title ?? ""
        posterUrl: row?.poster ?? ""
        subtitle: row?.subtitle ?? ""
        rating: row?.rating ?? ""
        fallbackId: row?.fallbackId ?? ""
        playlistId: row?.playlistId ?? ""
        isSeries: !!row?.isSeries
        onSelect: rail.opened(card.source)
        onSourceChanged: if (source === 0) rail.firstCardReady()
        Component.onCompleted: if (source === 0) rail.firstCardReady()
    }
}
