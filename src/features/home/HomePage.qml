pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Home

// The scrolling page: the hero at the top, then one item per shown belt. Every belt is built (a
// page holds a dozen at most), so the arrows always find the next one.
Flickable {
    id: page
    objectName: "homePage"

    required property HomeScreenState home
    // The card that last opened a page, to take focus back when it closes.
    property string lastBelt: ""
    property int lastSource: -1

    function beltItem(beltId) {
        for (let i = 0; i < belts.count; ++i) {
            const slot = belts.itemAt(i)
            if (slot && slot.beltId === beltId) return slot
        }
        return null
    }
    // Focus goes back to the card over the next frames (at most 30), until it held it on two
    // frames running: the closing page and the belt's own entry rules may move it meanwhile.
    function restoreCard(beltId, source) {
        restore.beltId = beltId
        restore.source = source
        restore.framesLeft = 30
        restore.held = 0
        const slot = beltItem(beltId)
        if (slot) slot.focusCard(source)
        restore.restart()
    }
    // From belt `from`, the nearest belt `step` away that takes focus; above the first, the hero.
    function leaveBelt(from, step) {
        for (let i = from + step; i >= 0 && i < belts.count; i += step) {
            const slot = belts.itemAt(i)
            if (slot && slot.height > 0 && FocusKit.moveFocus(slot)) return
        }
        if (step < 0) {
            FocusKit.moveFocus(heroBox)
            page.contentY = 0
        }
    }
    function restoreFocusedCard() {
        if (lastBelt !== "") restoreCard(lastBelt, lastSource)
    }

    Timer {
        id: restore
        property string beltId: ""
        property int source: -1
        property int framesLeft: 0
        property int held: 0
        interval: 16
        repeat: true
        onTriggered: {
            const slot = page.beltItem(beltId)
            const card = slot ? slot.cardItem(source) : null
            if (card && card.activeFocus) {
                if (++held >= 2) stop()
            } else {
                held = 0
                if (slot) slot.focusCard(source)
            }
            if (--framesLeft <= 0) stop()
        }
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: column.height + 24

    Column {
        id: column
        width: page.width

        FocusScope {
            id: heroBox
            width: page.width
            height: hero.height + 8
            focus: true
            HeroCarousel {
                id: hero
                objectName: "homeHero"
                width: parent.width
                height: Math.max(250, Math.min(380, 0.57 * (page.Window.height > 0 ? page.Window.height : 720)))
                focus: true
                model: page.home.hero.slides
                livePreview: page.home.hero.preview
                upAction: () => page.home.hero.up()
                onWatchRequested: (index) => page.home.hero.watch(index)
                onMoreInfoRequested: (index) => page.home.hero.moreInfo(index)
                onMyListRequested: (index) => page.home.hero.myList(index)
                onActionRequested: (index, action) => page.home.hero.action(index, action)
            }
        }

        Repeater {
            id: belts
            model: page.home.belts
            delegate: HomeBeltSlot {
                width: page.width
                home: page.home
                onOpened: (beltId, source) => { page.lastBelt = beltId; page.lastSource = source }
                onLeaveRequested: (step) => page.leaveBelt(index, step)
            }
        }
    }
}
