import QtQuick
import TarvoTV
import TarvoTV.Home

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// The row of free-feature cards; the row itself never takes focus, its cards do. A card that
// opened a page takes the focus back when the page closes, brought to the middle of the view.
Belt {
    id: belt

    readonly property real cardWidth: logic.cardWidth(width)

    function focusCard(id) {
        for (let i = 0; i < list.count; ++i) {
            const s = list.itemAtIndex(i)
            if (s && s.tile && s.tile.cardId === id) {
                list.positionViewAtIndex(i, ListView.Center)
                return FocusKit.moveFocus(s.tile)
            }
        }
        return false
    }

    DiscoverBeltState {
        id: logic
        onReturned: (id) => { if (id !== "") retry.begin(id) }
    }
    // The card may not be laid out yet when the page closes: look for it for up to 30 frames.
    Timer {
        id: retry
        property string id: ""
        property int left: 0
        function begin(cardId) { id = cardId; left = 30; start() }
        interval: 16
        repeat: true
        onTriggered: { if (belt.focusCard(id) || --left <= 0) stop() }
    }

    objectName: "discoverBelt"
    visible: list.count > 0
    implicitHeight: visible ? 96 + 20 + 8 : 0
    sideInset: 10
    itemHeight: 96
    model: logic.cards
    itemDelegate: DiscoverCardTile {
        property var row: ({})
        readonly property string cardId: row?.cardId ?? ""
        width: belt.cardWidth
        title: row?.title ?? ""
        eyebrow: row?.eyebrow ?? ""
        icon: row?.icon ?? ""
        accent: row?.accent ?? ""
        onSelect: logic.open(cardId)
    }
}
