import QtQuick
import TarvoTV

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// A belt of mixed film and series cards (rows of MixedCardRow) at the view's card width, 12
// apart, ending with a view-all tile.
Belt {
    id: belt

    property real cardWidth: 180

    signal opened(int index)
    signal viewAllChosen()

    sideInset: 16
    itemGap: 12
    viewAllAction: () => belt.viewAllChosen()

    itemDelegate: MixedResultCard {
        width: belt.cardWidth
        onOpened: (i) => belt.opened(i)
    }
}
