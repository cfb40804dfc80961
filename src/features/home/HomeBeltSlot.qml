import QtQuick
import TarvoTV
import TarvoTV.Home

// Its components are loaded from the page's list delegate; the file stays unbound.
// qmllint disable unqualified

// One item of the page: a belt of poster cards, of trending titles, of short clips, of shares or
// of Free Hub videos, the free-feature row, or the grey boxes of a belt still loading.
FocusScope {
    id: slot

    required property HomeScreenState home
    required property int index
    required property string beltId
    required property string kind
    required property string title
    required property bool viewAll
    required property real itemHeight
    required property real cardWidth
    required property bool editTile
    required property string note

    signal opened(string beltId, int source)
    // Up or Down that the belt did not use: the page moves to the belt above or below.
    signal leaveRequested(int step)

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Down) slot.leaveRequested(1)
        else if (event.key === Qt.Key_Up) slot.leaveRequested(-1)
        else return
        event.accepted = true
    }

    function cardItem(source) {
        const item = loader.item
        return item && typeof item.cardItem === "function" ? item.cardItem(source) : null // qmllint disable type
    }
    function focusCard(source) {
        const item = loader.item
        return item && typeof item.focusCard === "function" ? item.focusCard(source) : false // qmllint disable type
    }

    objectName: "homeBelt_" + beltId
    height: loader.item ? (loader.item as Item).implicitHeight : 0

    Loader {
        id: loader
        width: slot.width
        focus: true
        onLoaded: item.focus = true
        sourceComponent: slot.kind === "skeleton" ? skeleton
                       : slot.kind === "discover" ? discover
                       : slot.kind === "shorts" ? shorts
                       : slot.kind === "shared" ? shared
                       : slot.kind === "top10" ? top10
                       : slot.kind === "hubRail" ? hubRail
                       : posters
    }

    Component {
        id: posters
        HomePosterBelt {
            home: slot.home
            beltId: slot.beltId
            title: slot.title
            itemHeight: slot.itemHeight
            cardWidth: slot.cardWidth
            viewAll: slot.viewAll
            editTile: slot.editTile
            note: slot.note
            onOpened: (source) => slot.opened(slot.beltId, source)
        }
    }
    Component {
        id: shorts
        HomeShortsBelt {
            home: slot.home
            title: slot.title
            itemHeight: slot.itemHeight
            cardWidth: slot.cardWidth
            onOpened: (source) => slot.opened(slot.beltId, source)
        }
    }
    Component {
        id: shared
        HomeSharedBelt {
            home: slot.home
            title: slot.title
            itemHeight: slot.itemHeight
            cardWidth: slot.cardWidth
            onOpened: (source) => slot.opened(slot.beltId, source)
        }
    }
    Component {
        id: top10
        HomeTop10Belt {
            home: slot.home
            title: slot.title
            posterHeight: slot.itemHeight
            viewAll: slot.viewAll
            onOpened: (source) => slot.opened(slot.beltId, source)
        }
    }
    Component {
        id: hubRail
        HomeHubRail {
            home: slot.home
            beltId: slot.beltId
            title: slot.title
            itemHeight: slot.itemHeight
            viewAll: slot.viewAll
            onOpened: (source) => slot.opened(slot.beltId, source)
        }
    }
    Component {
        id: skeleton
        HomeBeltSkeleton {
            title: slot.title
            itemHeight: slot.itemHeight
            cardWidth: slot.cardWidth
        }
    }
    Component {
        id: discover
        DiscoverBelt {}
    }
}
