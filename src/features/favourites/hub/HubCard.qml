import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The faces are loaded by this file's Loader from its own components, which stay unbound as the
// views that make the cards (Belt among them) need, so the lines reading ids from inside them
// tell qmllint so.
// qmllint disable unqualified

// One hub card of any kind at a given width: a group tile, a poster, a recording card or a live
// card. Its focusable item is handed to the focus memory under the card's rail and key, so a
// rebuilt card is found again; select opens the item, more-options shows its options sheet.
Item {
    id: card

    property var row: ({})
    property HubPage hub: null
    property string rail: ""
    readonly property string hubKey: row?.hubKey ?? ""
    readonly property string kind: row?.kind ?? ""
    readonly property int source: row?.source ?? -1
    readonly property Item node: face.item as Item

    objectName: "hubCard:" + rail + ":" + hubKey
    implicitWidth: width
    implicitHeight: card.node ? card.node.height : 0

    function attach() {
        if (card.hub && card.node && card.hubKey !== "") card.hub.memory.attach(card.rail, card.hubKey, card.node)
    }
    onHubKeyChanged: card.attach()
    onNodeChanged: card.attach()

    function opened() { if (card.hub) card.hub.open(card.rail, card.source) }
    function options() { if (card.hub) card.hub.menu(card.rail, card.source) }

    Loader {
        id: face
        width: card.width
        sourceComponent: card.kind === "group" ? groupTile
                       : card.kind === "movie" || card.kind === "series" ? posterTile
                       : card.kind === "recording" ? recordingCard
                       : card.kind === "channel" ? liveCard : null
    }

    Component {
        id: groupTile
        HubGroupTile {
            width: card.width
            row: card.row
            onSelect: card.opened()
            onMoreOptions: card.options()
        }
    }
    Component {
        id: posterTile
        HubPosterTile {
            width: card.width
            row: card.row
            onSelect: card.opened()
            onMoreOptions: card.options()
        }
    }
    Component {
        id: recordingCard
        HubRecordingCard {
            width: card.width
            row: card.row
            onSelect: card.opened()
            onMoreOptions: card.options()
        }
    }
    Component {
        id: liveCard
        HubLiveCard {
            width: card.width
            row: card.row
            onSelect: card.opened()
            onMoreOptions: card.options()
        }
    }
}
