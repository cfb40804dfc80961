import QtQuick
import TarvoTV
import TarvoTV.Discover

// A "Because you watched" belt of one slot; it takes no room while there is no row. Its header
// action asks for another seed and spins while the row is computed.
Item {
    id: holder

    property alias moviesOnly: logic.moviesOnly
    property alias seriesOnly: logic.seriesOnly
    property alias skip: logic.skip
    property alias suppressedSeeds: logic.suppressedSeeds
    property real cardWidth: 180
    property real beltHeight: 320
    readonly property alias logic: logic

    objectName: "becauseBelt" + logic.skip
    visible: logic.shown
    implicitHeight: logic.shown ? belt.implicitHeight + 16 : 0

    BecauseYouWatchedBeltState { id: logic }

    DiscoverCardBelt {
        id: belt
        objectName: "becauseBeltRow" + logic.skip
        width: holder.width
        visible: logic.shown
        title: logic.heading
        model: logic.cards
        cardWidth: holder.cardWidth
        itemHeight: holder.beltHeight
        action: suggestAction
        onOpened: (i) => logic.open(i)
        onViewAllChosen: logic.viewAll()
    }
    Component {
        id: suggestAction
        BeltTextAction {
            // qmllint disable unqualified
            objectName: "becauseSuggest" + logic.skip
            label: Strings.tr("suggest_something_else", Strings.revision)
            busyLabel: Strings.tr("finding_something", Strings.revision)
            busy: logic.busy
            onPressed: logic.suggestSomethingElse()
            // qmllint enable unqualified
        }
    }
}
