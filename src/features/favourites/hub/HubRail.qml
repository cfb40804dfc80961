import QtQuick
import TarvoTV
import TarvoTV.Favourites

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// One rail of the hub's "all" tab: its cards, a see-all tile that opens the rail's tab, and no
// room at all while it has no cards.
Belt {
    id: beltRoot

    property FavouritesHubState hub: null
    property string railName: ""
    property string titleKey: ""
    property string icon: ""
    property color iconColor: TarvoColors.accent
    property real cardWidth: 224
    property int seeAllTab: 0
    signal seeAll(int tab)

    objectName: "hubRail-" + railName
    width: parent ? parent.width : 0
    visible: itemCount > 0
    height: visible ? implicitHeight : 0
    title: Strings.tr(titleKey, Strings.revision)
    itemGap: 12
    sideInset: 16
    viewAllLabel: Strings.tr("see_all", Strings.revision)
    viewAllAction: function () { beltRoot.seeAll(beltRoot.seeAllTab) }
    leading: Component {
        TarvoIcon { name: beltRoot.icon; size: 18; color: beltRoot.iconColor }
    }

    itemDelegate: HubCard {
        width: beltRoot.cardWidth
        hub: beltRoot.hub
        rail: beltRoot.railName
    }
}
