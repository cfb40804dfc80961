import QtQuick
import TarvoTV
import TarvoTV.Home

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// One Free Hub rail: a category's first videos; a card plays its video with the rest of the rail
// queued, the see-all tile opens the category.
Belt {
    id: belt

    required property HomeScreenState home
    required property string beltId
    property bool viewAll: false

    signal opened(int source)

    function cardItem(source) {
        const s = list.itemAtIndex(source)
        return s && s.tile ? s.tile : null // qmllint disable type
    }
    function focusCard(source) {
        if (!belt.activeFocus) belt.pageAboveClosed()
        const s = list.itemAtIndex(source)
        return s && s.tile ? FocusKit.moveFocus(s.tile) : false // qmllint disable type
    }

    model: home.cards(beltId)
    viewAllAction: viewAll ? (() => belt.home.viewAll(belt.beltId)) : null

    itemDelegate: HomeHubCard {
        id: card
        property var row: ({})
        readonly property int source: row?.source ?? -1
        objectName: "homeCard_" + belt.beltId + "_" + source
        title: row?.title ?? ""
        thumb: row?.poster ?? ""
        duration: row?.subtitle ?? ""
        onSelect: { belt.opened(card.source); belt.home.openCard(belt.beltId, card.source) }
    }
}
