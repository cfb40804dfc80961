import QtQuick
import TarvoTV
import TarvoTV.Home

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// A belt of poster cards: films, series or continue-watching entries. The continue belt ends
// with an edit tile, the others with a see-all tile when their whole list is longer.
Belt {
    id: belt

    required property HomeScreenState home
    required property string beltId
    property real cardWidth: 162
    property bool viewAll: false
    property bool editTile: false
    // A line beside the title (the cinema belt's attribution), none when empty.
    property string note: ""

    signal opened(int source)

    function cardItem(source) {
        for (let i = 0; i < list.count; ++i) {
            const s = list.itemAtIndex(i)
            if (s && s.tile && s.tile.source === source) return s.tile
        }
        return null
    }
    // The card focus comes back to: the belt seats focus on its leftmost card when focus enters
    // it, so the card takes it again once that entry has run.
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

    model: home.cards(beltId)
    trailingText: note !== "" ? noteLine : null

    Component {
        id: noteLine
        StyledText {
            objectName: "homeBeltNote_" + belt.beltId
            text: belt.note
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    viewAllAction: editTile ? (() => belt.home.openManage()) : viewAll ? (() => belt.home.viewAll(belt.beltId)) : null
    viewAllLabel: editTile ? Strings.tr("edit", Strings.revision) : ""

    itemDelegate: PosterCard {
        id: card
        property var row: ({})
        readonly property int source: row?.source ?? -1
        objectName: "homeCard_" + belt.beltId + "_" + source
        width: belt.cardWidth
        title: row?.title ?? ""
        shownTitle: row?.title ?? ""
        posterUrl: row?.poster ?? ""
        subtitle: row?.subtitle ?? ""
        rating: row?.rating ?? ""
        progress: row?.progress
        deviceLabel: row?.caption ?? ""
        fallbackId: row?.fallbackId ?? ""
        playlistId: row?.playlistId ?? ""
        isSeries: !!row?.isSeries
        onSelect: { belt.opened(card.source); belt.home.openCard(belt.beltId, card.source) }
        onMoreOptions: belt.home.cardOptions(belt.beltId, card.source)
    }
}
