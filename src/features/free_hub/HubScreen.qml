import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// Belt loads its delegate in its own context, which Qt 6.4 refuses for bound components, so the
// file stays unbound.

// The Free Hub tab: the hero, the shelf of categories and launchers by group, the featured
// channels. Behaviour lives in HubScreenState; this file lays it out.
// qmllint disable unqualified
FocusScope {
    id: page
    objectName: "hubScreen"

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    HubScreenState { id: hubState }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true
        // Up from the shelf's first row is the hero, above it, whatever stands higher on the screen.
        upHandler: function() {
            const first = list.itemAtIndex(0)
            const hero = list.headerItem
            if (!first || !first.activeFocus || !hero) return false
            hero.takeFocus() // qmllint disable type
            return true
        }
        // Down from a card with none right below it (a short row, the last row of a group) goes to
        // the card of the next row nearest its centre, not nowhere.
        downHandler: function() {
            let card = page.Window.activeFocusItem
            while (card && !card.objectName.startsWith("hubCard_")) card = card.parent
            if (!card) return false
            const from = card.mapToItem(list.contentItem, 0, 0, card.width, card.height)
            const cards = []
            const walk = (node) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName.startsWith("hubCard_") && child.visible) cards.push(child)
                    else walk(child)
                }
            }
            walk(list.contentItem)
            let best = null
            let bestTop = Infinity
            let bestGap = Infinity
            for (let i = 0; i < cards.length; ++i) {
                const c = cards[i]
                const r = c.mapToItem(list.contentItem, 0, 0, c.width, c.height)
                if (r.y < from.y + from.height - 2) continue
                const gap = Math.abs(r.x + r.width / 2 - (from.x + from.width / 2))
                if (r.y < bestTop - 2 || (Math.abs(r.y - bestTop) <= 2 && gap < bestGap)) {
                    best = c
                    bestTop = r.y
                    bestGap = gap
                }
            }
            return best ? FocusKit.moveFocus(best) : false
        }
        onLost: {
            const hero = list.headerItem
            if (hero) hero.takeFocus() // qmllint disable type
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
            model: hubState.shelf
            header: HubHero {
                width: list.width
                hub: hubState
            }
            delegate: HubShelfSection {
                width: list.width
                onOpened: (cardId, feature) => hubState.openCard(cardId, feature)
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
                    title: Strings.tr("featured_in_hub", Strings.revision)
                    model: hubState.featured
                    itemHeight: 168
                    itemGap: 12
                    itemDelegate: HubFeaturedCard {
                        property var row: ({})
                        readonly property int source: row?.source ?? -1
                        objectName: "hubFeatured_" + source
                        title: row?.title ?? ""
                        logo: row?.logo ?? ""
                        official: Strings.tr("official_channel", Strings.revision)
                        onSelect: hubState.openFeatured(source)
                    }
                }
            }
        }
    }
}
