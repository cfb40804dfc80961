import QtQuick
import TarvoTV
import TarvoTV.Home

// Belt loads the card delegates in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// The watch list: a films rail and a series rail of poster cards, or the empty state. What the
// rails hold and what a card opens is WatchlistScreenState's; this file lays it out.
Rectangle {
    id: page
    objectName: "watchlistPage"

    readonly property alias watchlist: logic

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    WatchlistScreenState { id: logic }

    // Focus starts on the first card, else on the back button; a rail whose first card is made
    // later (the lists arrive after the page, or the row is laid out a frame late) takes it then,
    // until a card has held it once: after that focus is the viewer's.
    property bool seated: false
    function takeFocus() {
        // By the lists, not by `visible`: the page may not be on screen yet.
        const belt = logic.filmCount > 0 ? filmsRail : logic.seriesCount > 0 ? seriesRail : null
        const first = belt ? belt.firstCard() : null
        if (first) page.seated = FocusKit.moveFocus(first)
        else back.forceActiveFocus()
    }
    function cardReady() { if (!page.seated && (back.activeFocus || !page.activeFocus)) seat.restart() }
    Timer { interval: 0; running: true; onTriggered: page.takeFocus() }
    Timer { id: seat; interval: 0; onTriggered: page.takeFocus() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.takeFocus()

        Row {
            id: bar
            objectName: "watchlistBar"
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 16
            spacing: 12
            PageBackButton { id: back }
            StyledText {
                objectName: "watchlistTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("my_list", Strings.revision)
                textStyle: TarvoType.displaySmall
                color: "white"
            }
        }

        Flickable {
            id: scroller
            objectName: "watchlistRails"
            visible: logic.hasAny
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: rails.height + 32
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: rails
                y: 16
                width: scroller.width
                spacing: 16

                WatchlistRail {
                    id: filmsRail
                    objectName: "watchlistFilms"
                    visible: logic.filmCount > 0
                    title: Strings.tr("movies", Strings.revision)
                    model: logic.films
                    onOpened: (source) => logic.openFilm(source)
                    onFirstCardReady: page.cardReady()
                }
                WatchlistRail {
                    id: seriesRail
                    objectName: "watchlistSeries"
                    visible: logic.seriesCount > 0
                    title: Strings.tr("series", Strings.revision)
                    model: logic.series
                    onOpened: (source) => logic.openSeries(source)
                    onFirstCardReady: page.cardReady()
                }
            }
        }

        EmptyState {
            objectName: "watchlistEmpty"
            visible: !logic.hasAny
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            icon: "playlist_add"
            title: Strings.tr("list_empty", Strings.revision)
            message: Strings.tr("watchlist_empty_message", Strings.revision)
        }
    }
}
