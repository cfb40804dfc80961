pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Home

// A belt of poster cards: films, series or continue-watching entries. The continue belt ends
// with an edit tile, the others with a see-all tile when their whole list is longer.
Belt {
    id: belt

    required property HomeScreenState home
    required property string beltId
    property real cardWidth: 162
    property bool viewAll: false
    property bool editTile: false

    signal opened(int source)

    function focusCard(source) {
        for (let i = 0; i < list.count; ++i) {
            const s = list.itemAtIndex(i)
            if (s && s.tile && s.tile.source === source) { // qmllint disable missing-property
                list.positionViewAtIndex(i, ListView.Contain)
                return FocusKit.moveFocus(s.tile) // qmllint disable type missing-property
            }
        }
        return false
    }

    model: home.cards(beltId)
    viewAllAction: editTile ? (() => belt.home.openManage()) : viewAll ? (() => belt.home.viewAll(belt.beltId)) : null
    viewAllLabel: editTile ? Strings.tr("edit") : "" // qmllint disable type

    itemDelegate: PosterCard {
        id: card
        property var row: ({})
        readonly property int source: row.source ?? -1
        objectName: "homeCard_" + belt.beltId + "_" + source
        width: belt.cardWidth
        title: row.title ?? ""
        shownTitle: row.title ?? ""
        posterUrl: row.poster ?? ""
        subtitle: row.subtitle ?? ""
        rating: row.rating ?? ""
        progress: row.progress
        deviceLabel: row.caption ?? ""
        fallbackId: row.fallbackId ?? ""
        playlistId: row.playlistId ?? ""
        isSeries: !!row.isSeries
        onSelect: { belt.opened(card.source); belt.home.openCard(belt.beltId, card.source) }
        onMoreOptions: belt.home.cardOptions(belt.beltId, card.source)
    }
}
