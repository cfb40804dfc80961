pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Detail

// A film's page: the hero with its actions, the extras row, the credits, over the film's artwork.
// Everything it shows is the MovieDetailState's. Up and Down move between the controls and
// scroll the page where none lies that way; Back and Escape close it through the navigator.
DetailPage {
    id: page
    objectName: "movieDetailScreen"

    required property MovieDetailState screen

    readonly property bool wide: DetailKit.isWide(width)
    readonly property real inset: DetailKit.inset(width)

    backdrop: screen.backdrop
    poster: screen.poster
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    function playButton(): Item { return bar.button("play") }
    // Down (or Up) where no control lies that way scrolls by 40 % of the screen.
    function pageKey(event: KeyEvent, down: bool) {
        if (FocusKit.moveFocusDirectionally(down ? FocusKit.Down : FocusKit.Up)) {
            event.accepted = true
            return
        }
        const maxY = Math.max(0, list.contentHeight - list.height)
        const target = Math.max(0, Math.min(maxY, list.contentY + (down ? 1 : -1) * 0.4 * page.height))
        if (Math.abs(target - list.contentY) < 1) {
            event.accepted = false
            return
        }
        scroll.to = target
        scroll.restart()
        event.accepted = true
    }

    ActivityScope { label: page.screen.activityLabel }

    // The play button takes the focus once the bar has laid it out.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            const p = page.playButton()
            if (p) p.forceActiveFocus()
            else restart()
        }
    }

    Connections {
        target: page.screen
        function onActionEnded(id: string) { bar.restoreFocus(id) }
        function onTrailerEnded() { Later.call(() => { if (trailerButton.visible) trailerButton.forceActiveFocus() }) }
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

    Flickable {
        id: list
        objectName: "movieDetailList"
        anchors.fill: parent
        visible: !page.screen.failed
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        Keys.onUpPressed: (event) => page.pageKey(event, false)
        Keys.onDownPressed: (event) => page.pageKey(event, true)

        Column {
            id: body
            width: list.width

            DetailHero {
                id: dataHero
                width: body.width
                screenWidth: page.width
                screenHeight: page.height
                backdrop: page.screen.backdrop
                poster: page.screen.poster
                title: page.screen.title
                plot: page.screen.plot
                metadata: MetadataRow {
                    facts: page.wide ? page.screen.wideFacts : page.screen.narrowFacts
                    genres: page.screen.genres
                    wide: page.wide
                }
                actions: DetailActionBar {
                    id: bar
                    actions: page.screen.actions
                    screenWidth: page.width
                    onTriggered: (id) => page.screen.trigger(id)
                }
            }
            // On a TV, focus coming back to the actions brings the poster and title back too.
            DetailHeroReveal { hero: dataHero }

            Item {
                width: body.width
                height: extras.visible ? extras.height + (page.wide ? 0 : 12) : 0
                DetailExtrasRow {
                    id: extras
                    x: page.wide ? page.inset - 3 : page.inset
                    y: page.wide ? 0 : 12
                    width: body.width - x - page.inset
                    screenWidth: page.width
                    hasButtons: page.screen.showsFromStart || page.screen.showsVersions || page.screen.showsTrailer

                    DetailAction {
                        id: fromStartButton
                        objectName: "movieFromStart"
                        visible: page.screen.showsFromStart
                        compact: true
                        icon: "replay"
                        label: Strings.tr("play_from_start", Strings.revision)
                        action: () => page.screen.playFromStart()
                        // Gone from under the focus (the position went away): play takes it.
                        onVisibleChanged: if (!visible && activeFocus) Later.call(() => { const p = page.playButton(); if (p) p.forceActiveFocus() })
                    }
                    DetailAction {
                        objectName: "versions"
                        visible: page.screen.showsVersions
                        compact: true
                        icon: "layers"
                        label: Strings.tr("other_versions", Strings.revision)
                        action: () => page.screen.openOtherVersions()
                    }
                    DetailAction {
                        id: trailerButton
                        objectName: "movieTrailer"
                        visible: page.screen.showsTrailer
                        compact: true
                        icon: "smart_display"
                        label: Strings.tr("trailer", Strings.revision)
                        action: () => page.screen.openTrailer()
                    }
                }
            }

            Column {
                x: page.inset
                width: body.width - 2 * page.inset
                topPadding: 12
                spacing: 4
                CreditRow {
                    objectName: "creditDirector"
                    width: parent.width
                    label: Strings.tr("director", Strings.revision)
                    value: page.screen.director
                }
                CreditRow {
                    objectName: "creditCast"
                    width: parent.width
                    label: Strings.tr("cast", Strings.revision)
                    value: page.screen.cast
                }
                Item { width: 1; height: 8; visible: attribution.visible }
                StyledText {
                    id: attribution
                    objectName: "movieAttribution"
                    visible: text !== ""
                    width: parent.width
                    text: page.screen.attribution
                    textStyle: TarvoType.bodySmall
                    textFormat: Text.PlainText
                    color: TarvoColors.textTertiary
                    wrapMode: Text.WordWrap
                }
            }

            DetailMoreLikeRail {
                width: body.width
                inset: page.inset
                items: page.screen.moreLike
                onOpened: (index) => {
                    page.screen.openMoreLike(index)
                    const nav = page.RootNavigator.navigator
                    if (nav) nav.pop()
                }
            }

            Item { width: 1; height: 24 }
        }
    }

    // A failed load: the hero of the list item with a retry, and what went wrong.
    Column {
        id: errorBody
        objectName: "movieDetailError"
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
            title: Strings.tr("couldnt_load_title", Strings.revision)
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
        id: snackBox
        objectName: "movieDetailSnack"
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
            anchors.centerIn: parent
            textStyle: TarvoType.bodyMedium
            color: "white"
        }
        Timer { id: snackTimer; interval: 3000 }
    }
}
