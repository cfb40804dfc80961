pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// The Free Hub tab: the hero, the shelf of categories and launchers by group, the featured
// channels. Behaviour lives in HubScreenState; this file lays it out.
FocusScope {
    id: page
    objectName: "hubScreen"

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    HubScreenState { id: hub }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: {
            const hero = list.headerItem as HubHero
            if (hero) hero.takeFocus()
        }

        ListView {
            id: list
            objectName: "hubList"
            anchors.fill: parent
            clip: true
            // Parts of the page are made up to 900 px beyond the visible area.
            cacheBuffer: 900
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            currentIndex: -1
            model: hub.shelf
            header: HubHero {
                width: list.width
                hub: hub
            }
            delegate: HubShelfSection {
                width: list.width
                onOpened: (cardId, feature) => hub.openCard(cardId, feature)
            }
            footer: Item {
                width: list.width
                height: featuredBelt.itemCount > 0 ? featuredBelt.implicitHeight + 16 + 16 : 16
                Belt {
                    id: featuredBelt
                    objectName: "hubFeaturedBelt"
                    y: 16
                    width: parent.width
                    visible: featuredBelt.itemCount > 0
                    title: hub.featuredTitle
                    model: hub.featured
                    itemHeight: 168
                    itemGap: 12
                    itemDelegate: HubFeaturedCard {
                        property var row: ({})
                        readonly property int source: row?.source ?? -1 // qmllint disable unqualified
                        objectName: "hubFeatured_" + source
                        title: row?.title ?? "" // qmllint disable unqualified
                        logo: row?.logo ?? "" // qmllint disable unqualified
                        official: hub.officialChannel
                        onSelect: hub.openFeatured(source)
                    }
                }
            }
        }
    }
}
