pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Detail

// The top of a series' page, above its episodes: the hero with the action bar (and, for a series
// without episodes, the provider notice under it), the extras row, the episode bar and, for a
// season without episodes, the notice that takes the list's place.
Column {
    id: header

    property SeriesDetailState screen: null
    property real screenWidth: Window.width
    property real screenHeight: Window.height

    readonly property bool wide: DetailKit.isWide(screenWidth)
    readonly property real inset: DetailKit.inset(screenWidth)
    readonly property Item actionBar: bar
    readonly property Item seasonBox: episodeBar.visible ? episodeBar.seasonBox : null
    readonly property Item sortBox: episodeBar.visible ? episodeBar.sortBox : null
    readonly property Item fromStartButton: fromStart
    readonly property Item trailerButton: trailer

    // Under the bar of a series without episodes: the provider lists none yet.
    readonly property Item notice: Row {
        objectName: "seriesNoEpisodesNotice"
        spacing: 8
        TarvoIcon { name: "info_outline"; size: 18; color: TarvoColors.textTertiary }
        StyledText {
            text: Strings.tr("no_episodes_from_provider", Strings.revision)
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // The bar's first action (play, or favourite or share without episodes).
    function firstAction(): Item {
        const actions = header.screen.actions
        for (let i = 0; i < actions.length; ++i) if (actions[i].autofocus) return bar.button(actions[i].id)
        return actions.length > 0 ? bar.button(actions[0].id) : null
    }

    // On a TV, focus coming back to the actions brings the poster and title back too.
    DetailHeroReveal { hero: seriesHero }

    DetailHero {
        id: seriesHero
        width: header.width
        screenWidth: header.screenWidth
        screenHeight: header.screenHeight
        backdrop: header.screen.backdrop
        poster: header.screen.poster
        title: header.screen.title
        plot: header.screen.plot
        metadata: MetadataRow {
            facts: header.wide ? header.screen.wideFacts : header.screen.narrowFacts
            genres: header.screen.genres
            wide: header.wide
        }
        actions: DetailActionBar {
            id: bar
            actions: header.screen.actions
            screenWidth: header.screenWidth
            onTriggered: (id) => header.screen.trigger(id)
            footer: header.screen.hasEpisodes ? null : header.notice
        }
    }

    Item {
        width: header.width
        height: extras.visible ? extras.height + (header.wide ? 0 : 12) : 0
        DetailExtrasRow {
            id: extras
            x: header.wide ? header.inset - 3 : header.inset
            y: header.wide ? 0 : 12
            width: header.width - x - header.inset
            screenWidth: header.screenWidth
            hasButtons: header.screen.showsFromStart || header.screen.showsVersions || header.screen.showsTrailer

            DetailAction {
                id: fromStart
                objectName: "seriesFromStart"
                visible: header.screen.showsFromStart
                compact: true
                icon: "replay"
                label: Strings.tr("play_from_start", Strings.revision)
                action: () => header.screen.playFromStart()
                // Gone from under the focus (the episode was finished): play takes it.
                onVisibleChanged: if (!visible && activeFocus) Later.call(() => { const p = header.firstAction(); if (p) p.forceActiveFocus() })
            }
            DetailAction {
                objectName: "versions"
                visible: header.screen.showsVersions
                compact: true
                icon: "layers"
                label: Strings.tr("other_versions", Strings.revision)
                action: () => header.screen.openOtherVersions()
            }
            DetailAction {
                id: trailer
                objectName: "seriesTrailer"
                visible: header.screen.showsTrailer
                compact: true
                icon: "smart_display"
                label: Strings.tr("trailer", Strings.revision)
                action: () => header.screen.openTrailer()
            }
        }
    }

    SeriesEpisodeBar {
        id: episodeBar
        x: header.inset - 3
        width: header.width - 2 * (header.inset - 3)
        visible: header.screen.seasons.length > 0
        height: visible ? implicitHeight : 0
        screen: header.screen
        screenWidth: header.screenWidth
    }

    Item {
        width: header.width
        visible: header.screen.episodes.count === 0 // qmllint disable type
        height: visible ? noEpisodes.implicitHeight + 48 : 0
        StyledText {
            id: noEpisodes
            objectName: "seriesNoEpisodes"
            x: header.inset
            y: 24
            text: Strings.tr("no_episodes", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textTertiary
        }
    }
}
