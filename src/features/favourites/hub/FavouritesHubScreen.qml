import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The tab bodies are this file's components, loaded by its Loader; they stay unbound like the
// rest of the hub's loaded components, so the lines reading ids from inside them tell qmllint so.
// qmllint disable unqualified

// The favourites hub: the header, a chip per tab and the chosen tab's body. Back on a tab other
// than "all" selects "all" first. What each list holds, what a card does and how the focus is
// kept across changes is FavouritesHubState's and HubFocusMemory's; this file lays it out and
// routes the keys between the chips and the body.
Rectangle {
    id: page
    objectName: "favouritesHubPage"

    readonly property alias hub: logic
    readonly property alias focusScope: scope
    // The upcoming reminders section at the top of the "all" tab, from the guide.
    property Component remindersSection: null

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    FavouritesHubState { id: logic }

    RootNavigator.popGuard: function () {
        if (logic.selectedTab === FavouritesHubState.TabAll) return true
        page.select(FavouritesHubState.TabAll, false)
        return false
    }

    function chipOf(tab) { return strip.chipOf(tab) }
    function focusChip(tab) {
        const chip = page.chipOf(tab)
        return chip ? FocusKit.moveFocus(chip) : false
    }
    function toSelectedChip() { return page.focusChip(logic.selectedTab) }
    // Selects the tab; the focus goes to its chip after the next frame and, into the body, one
    // frame later still, once the new body has been laid out.
    function select(tab, intoBody) {
        logic.selectedTab = tab
        scope.afterFrame(function () {
            page.focusChip(tab)
            if (intoBody) scope.afterFrame(function () { page.intoBody(tab, 120) })
        })
    }
    // The body is built over a few frames: its first card is looked for until it is there, as
    // long as the focus waits on the tab's chip.
    function intoBody(tab, tries) {
        const chip = page.chipOf(tab)
        if (!chip || !chip.activeFocus || tries <= 0) return
        const tabBody = body.status === Loader.Ready ? body.item as HubTabBody : null
        if (tabBody && tabBody.focusFirst()) return
        scope.afterFrame(function () { page.intoBody(tab, tries - 1) })
    }
    function onChips() {
        for (let i = 0; i < strip.count; ++i) {
            const chip = strip.chipAt(i)
            if (chip && chip.activeFocus) return true
        }
        return false
    }
    function rescueFocus() {
        if (!page.toSelectedChip() && !FocusKit.moveFocus(strip.chipAt(0))) FocusKit.moveFocus(header.actionButton)
    }

    Component.onCompleted: scope.afterFrame(function () {
        logic.begin()
        if (logic.tvDevice || !page.activeFocus) page.focusChip(FavouritesHubState.TabAll)
    })
    Component.onDestruction: logic.end()

    Connections {
        target: logic
        function onManageReturned() {
            scope.afterFrame(function () {
                const item = page.Window.activeFocusItem
                if (!item || item === scope || item === rescue) FocusKit.moveFocus(header.actionButton)
            })
        }
        function onSnack(text) {
            snack.text = text
            snackTimer.restart()
        }
    }

    HeldOkGuard {
        anchors.fill: parent

        DpadRescue {
            id: rescue
            anchors.fill: parent
            focus: true
            // Up that nothing else placed: from the header or the chips nothing moves, from the
            // body the selected chip.
            upHandler: function () {
                if (FocusKit.moveFocusDirectionally(FocusKit.Up)) return true
                if (header.holdsFocus || page.onChips()) return true
                page.rescueFocus()
                return true
            }
            onLost: page.rescueFocus()

            HubFocusScope {
                id: scope
                objectName: "hubFocusScope"
                anchors.fill: parent
                anchors.leftMargin: inset.left
                anchors.rightMargin: inset.right
                anchors.topMargin: inset.top
                anchors.bottomMargin: inset.bottom
                focus: true
                memory: logic.memory
                fallbackItem: page.chipOf(logic.selectedTab)
                body: bodyHost
                mirrored: Strings.isRightToLeft

                readonly property var inset: HubRules.overscan(page.width, page.height, logic.tvDevice)

                HubHeader {
                    id: header
                    width: parent.width
                    title: Strings.tr("favourites", Strings.revision)
                    actionIcon: "tune"
                    actionLabel: Strings.tr("manage", Strings.revision)
                    backName: "hubBack"
                    actionName: "hubManage"
                    onAction: logic.openManage()
                }

                HubTabStrip {
                    id: strip
                    anchors.top: header.bottom
                    width: parent.width
                    model: logic.tabs
                    selectedTab: logic.selectedTab
                    onChosen: (tab) => page.select(tab, false)
                    downAction: function () { return scope.focusBodyFirst() }
                }

                Item {
                    id: bodyHost
                    objectName: "hubBody"
                    anchors.top: strip.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    Keys.onUpPressed: (event) => {
                        event.accepted = scope.atBodyTop() && page.toSelectedChip()
                    }

                    Loader {
                        id: body
                        objectName: "hubBodyLoader"
                        anchors.fill: parent
                        // Built over a few frames, so the page's first frame is not held up by every card.
                        asynchronous: true
                        // Keyed by the tab: a new tab builds its body from scratch.
                        sourceComponent: logic.selectedTab === FavouritesHubState.TabAll ? allTab : tabBody
                    }
                }
            }
        }
    }

    Component {
        id: allTab
        HubAllRails {
            hub: logic
            remindersSection: page.remindersSection
            onSeeAll: (tab) => page.select(tab, true)
        }
    }
    Component {
        id: tabBody
        HubTabBody {
            hub: logic
            tab: logic.selectedTab
            upAction: function () { return page.toSelectedChip() }
        }
    }

    Rectangle {
        id: snackBox
        objectName: "hubSnack"
        visible: snackTimer.running && snack.text !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xl
        width: snack.implicitWidth + 2 * TarvoSpacing.lg
        height: snack.implicitHeight + 2 * TarvoSpacing.md
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        StyledText {
            id: snack
            anchors.centerIn: parent
            textStyle: TarvoType.bodyMedium
            textFormat: Text.PlainText
            color: "white"
        }
        Timer { id: snackTimer; interval: 3000 }
    }
}
