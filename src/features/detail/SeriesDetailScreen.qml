import QtQuick
import TarvoTV
import TarvoTV.Detail

// A series' page: the hero with its actions, the extras, the season bar and the season's
// episodes, the credits and similar titles, in one list over the series' artwork. Only the rows
// in sight (and a few around them) are built, at one fixed extent each. Everything it shows is
// the SeriesDetailState's. Up and Down move between the controls and scroll the page where none
// lies that way; Back and Escape close it through the navigator.
DetailPage {
    id: page
    objectName: "seriesDetailScreen"

    required property SeriesDetailState screen

    readonly property bool wide: DetailKit.isWide(width)
    readonly property real inset: DetailKit.inset(width)
    readonly property Item head: list.headerItem
    readonly property real rowExtent: EpisodeCardMetrics.heightOf(width) + 8 + 0 * EpisodeCardMetrics.revision

    backdrop: screen.backdrop
    poster: screen.poster
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    function firstAction(): Item { return page.head ? page.head.firstAction() : null } // qmllint disable type
    // The row of `index` takes the focus, brought into sight first (it may not be built yet).
    function focusRow(index: int): bool {
        if (index < 0 || index >= list.count) return false
        list.positionViewAtIndex(index, ListView.Contain)
        const row = list.itemAtIndex(index) as SeriesEpisodeRow
        if (!row) return false
        row.card.forceActiveFocus()
        return true
    }
    // Up from the top row: the season picker, else the order picker, else the bar's first action.
    function upFromTop(): bool {
        if (!page.head) return false
        return FocusKit.moveFocusFirst([page.head.seasonBox, page.head.sortBox, page.firstAction()]) // qmllint disable type
    }
    // Down (or Up) where no control lies that way scrolls by 40 % of the screen.
    function pageKey(event: KeyEvent, down: bool) {
        if (FocusKit.moveFocusDirectionally(down ? FocusKit.Down : FocusKit.Up)) {
            event.accepted = true
            return
        }
        const minY = list.originY
        const maxY = Math.max(minY, list.originY + list.contentHeight - list.height)
        const target = Math.max(minY, Math.min(maxY, list.contentY + (down ? 1 : -1) * 0.4 * page.height))
        if (Math.abs(target - list.contentY) < 1) {
            event.accepted = false
            return
        }
        scroll.to = target
        scroll.restart()
        event.accepted = true
    }

    ActivityScope { label: page.screen.activityLabel }

    // The bar's first action takes the focus once the body has laid it out. The list hands the
    // focus to its first row as that row is made (the rows arrive a moment after the bar), so
    // for half a second a focus taken that way goes back to the bar; a row reached by keys is
    // never undone, since no key can reach one that fast.
    Timer {
        id: firstFocus
        property int tries: 0
        interval: 50
        repeat: true
        running: page.screen.loaded && tries < 10
        onTriggered: {
            const p = page.firstAction()
            if (!p) return
            const f = page.Window.activeFocusItem
            const onRow = f !== null && f.objectName.startsWith("episodeRow:")
            if (tries === 0 || onRow) p.forceActiveFocus()
            tries += 1
        }
    }

    Connections {
        target: page.screen
        function onActionEnded(id: string) { if (page.head) page.head.actionBar.restoreFocus(id) } // qmllint disable type
        function onTrailerEnded() {
            Later.call(() => { if (page.head && page.head.trailerButton.visible) page.head.trailerButton.forceActiveFocus() })
        }
        function onSnack(text: string) {
            snack.text = text
            snackTimer.restart()
        }
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        duration: 220
        easing.type: Easing.OutCubic
    }

    ListView {
        id: list
        objectName: "seriesDetailList"
        anchors.fill: parent
        visible: page.screen.loaded && !page.screen.failed
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Two rows each way beyond the view, so the next row is there when focus steps to it.
        cacheBuffer: Math.round(2 * page.rowExtent)
        model: page.screen.episodes
        // Focus moves by the rows' own keys: the view never hands it to a current row by itself.
        currentIndex: -1
        keyNavigationEnabled: false
        Keys.onUpPressed: (event) => page.pageKey(event, false)
        Keys.onDownPressed: (event) => page.pageKey(event, true)

        // The view's own components reach the page by id.
        // qmllint disable unqualified
        header: SeriesDetailHeader {
            width: list.width
            screen: page.screen
            screenWidth: page.width
            screenHeight: page.height
        }
        delegate: SeriesEpisodeRow {
            width: list.width
            screen: page.screen
            layoutWidth: page.width
            inset: page.inset
            upFromTop: () => page.upFromTop()
            focusRow: (index) => page.focusRow(index)
        }
        footer: SeriesDetailFooter {
            width: list.width
            screen: page.screen
            inset: page.inset
            onOpened: (index) => {
                page.screen.openMoreLike(index)
                const nav = page.RootNavigator.navigator
                if (nav) nav.pop()
            }
        }
        // qmllint enable unqualified
    }

    SeriesLoadingBody {
        anchors.left: parent.left
        anchors.right: parent.right
        visible: !page.screen.loaded && !page.screen.failed
        backdrop: page.screen.backdrop
        poster: page.screen.poster
        title: page.screen.title
        screenWidth: page.width
        screenHeight: page.height
    }

    // A failed load: the list item's hero with a retry, and what went wrong.
    Column {
        id: errorBody
        objectName: "seriesDetailError"
        anchors.fill: parent
        visible: page.screen.failed
        spacing: 24
        DetailHero {
            width: errorBody.width
            screenWidth: page.width
            screenHeight: page.height
            backdrop: page.screen.backdrop
            poster: page.screen.poster
            title: page.screen.title
            actions: Item {
                implicitHeight: retry.implicitHeight
                DetailRetryButton {
                    id: retry
                    retryAction: () => page.screen.retry()
                }
            }
        }
        EmptyState {
            width: errorBody.width
            icon: "error_outline"
            title: Strings.tr("couldnt_load_series", Strings.revision)
            message: Strings.tr("check_connection_try_again", Strings.revision)
        }
        onVisibleChanged: if (visible) Later.call(() => retry.forceActiveFocus())
    }

    // A page opened from a share says who sent it.
    SharedByBanner {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: TarvoSpacing.lg
        senderName: page.screen.sharerName
    }

    Rectangle {
        objectName: "seriesDetailSnack"
        visible: snackTimer.running && snack.text !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: snack.implicitWidth + 32
        height: snack.implicitHeight + 20
        radius: 8
        color: TarvoColors.bgSecondary
        StyledText {
            id: snack
            objectName: "seriesDetailSnackText"
            anchors.centerIn: parent
            textStyle: TarvoType.bodyMedium
            color: "white"
        }
        Timer { id: snackTimer; interval: 3000 }
    }
}
