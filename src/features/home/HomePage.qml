pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Home

// The scrolling list of the page: the hero at the top, then one item per shown belt. Items
// 900 px beyond the view stay built, so the arrows find the next belt before it scrolls in.
ListView {
    id: list
    objectName: "homePage"

    required property HomeScreenState home
    // The card that last opened a page, to take focus back when it closes.
    property string lastBelt: ""
    property int lastSource: -1

    function beltItem(beltId) {
        for (let i = 0; i < list.count; ++i) {
            const slot = list.itemAtIndex(i)
            if (slot && slot.beltId === beltId) return slot // qmllint disable missing-property
        }
        return null
    }
    function restoreCard(beltId, source) {
        const slot = beltItem(beltId)
        if (slot && slot.focusCard(source)) return // qmllint disable missing-property
        if (headerItem) FocusKit.moveFocus(headerItem) // qmllint disable type
    }
    function restoreFocusedCard() {
        if (lastBelt !== "") restoreCard(lastBelt, lastSource)
    }

    clip: true
    cacheBuffer: 900
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: false
    currentIndex: -1
    model: home.belts

    header: FocusScope {
        width: list.width
        height: hero.height + 8
        focus: true
        HeroCarousel {
            id: hero
            objectName: "homeHero"
            width: parent.width
            height: Math.max(250, Math.min(380, 0.57 * (list.Window.height || 720)))
            focus: true
            model: list.home.hero.slides
            upAction: () => list.home.hero.up()
            onWatchRequested: (index) => list.home.hero.watch(index)
            onMoreInfoRequested: (index) => list.home.hero.moreInfo(index)
            onMyListRequested: (index) => list.home.hero.myList(index)
            onActionRequested: (index, action) => list.home.hero.action(index, action)
        }
    }

    delegate: HomeBeltSlot {
        width: list.width
        home: list.home
        onOpened: (beltId, source) => { list.lastBelt = beltId; list.lastSource = source }
    }
}
