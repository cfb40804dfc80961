import QtQuick
import TarvoTV

// The poster card of a film or series in a discovery list (a row of MixedCardRow): its name, its
// year under it, its rating and the series mark. Choosing it emits `opened` with its index; the
// list's owner opens the title's page.
PosterCard {
    id: card

    property int index: -1
    property var row: ({})

    signal opened(int index)

    objectName: "mixedCard_" + (row?.cardKey ?? "")
    title: row?.title ?? ""
    shownTitle: row?.title ?? ""
    posterUrl: row?.poster ?? ""
    subtitle: row?.year ?? ""
    rating: row?.rating ?? ""
    fallbackId: row?.itemId ?? ""
    isSeries: !!row?.isSeries
    onSelect: card.opened(card.index)
}
