import QtQuick
import TarvoTV
import TarvoTV.Films

// The Movies or Series tab: the section row (chips, or a dropdown under 600 px), the
// provider-down banner (Movies only) and the content of the current section. Everything it shows
// and every key rule is VodTabState's. Loaders here take this file's components, so it stays
// unbound.
FocusScope {
    id: screen

    property bool series: false
    // From the app: the VOD playlist picker of the catalogue grid and the unusable-line panel.
    property Component playlistSelector: null
    property Component expiredPanel: null
    // The discover page (mood search and because-you-watched belts), from its owner; it gets
    // `tab` and places "moviesDiscoverChip" on its first control. A stand-in shows without it.
    property Component discoverBody: null

    readonly property alias tab: tabLogic
    readonly property bool narrow: width < 600

    VodTabState {
        id: tabLogic
        series: screen.series
    }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Connections {
        target: tabLogic
        function onToastRequested(text) { snack.show(text) }
    }

    EmptyState {
        objectName: "vodTabNoPlaylist"
        visible: tabLogic.noPlaylist
        anchors.fill: parent
        icon: screen.series ? "video_library" : "movie"
        title: Strings.tr(screen.series ? "no_series_yet" : "no_movies_yet", Strings.revision)
        message: Strings.tr(screen.series ? "add_playlist_to_browse_series" : "add_playlist_to_browse_movies", Strings.revision)
    }

    FocusScope {
        id: frame
        objectName: "vodTabFrame"
        visible: !tabLogic.noPlaylist
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { if (tabLogic.handleChipDown(event.key)) event.accepted = true }

        VodSectionRow {
            id: sectionRow
            width: parent.width
            tab: tabLogic
            narrow: screen.narrow
        }

        Loader {
            id: banner
            anchors.top: sectionRow.bottom
            width: parent.width
            active: !screen.series
            sourceComponent: ProviderDownBanner {}
        }

        FocusScope {
            id: content
            objectName: "vodTabContent"
            anchors.top: banner.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            Keys.onPressed: (event) => { if (tabLogic.handleContentUp(content, event.key)) event.accepted = true }

            Loader {
                id: body
                objectName: "vodTabBody"
                anchors.fill: parent
                focus: true
                sourceComponent: tabLogic.unusable && !(tabLogic.section === VodTabState.Favourites && tabLogic.groupOpen)
                                 ? expired
                                 : tabLogic.section === VodTabState.Categories ? categories
                                 : tabLogic.section === VodTabState.Discover ? discover
                                 : tabLogic.section === VodTabState.ContinueWatching
                                   || tabLogic.section === VodTabState.RecentlyWatched ? continueSection
                                 : tabLogic.section === VodTabState.Favourites ? favouritesSection
                                 : tabLogic.section === VodTabState.SharedWithMe ? sharedSection
                                 : plainGrid
            }
        }
    }

    Component {
        id: expired
        Loader {
            id: panel
            objectName: "vodTabExpired"
            sourceComponent: screen.expiredPanel // qmllint disable unqualified
            VodFocusNode {
                tab: tabLogic // qmllint disable unqualified
                label: tabLogic.label("Expired") // qmllint disable unqualified
                target: panel.item ? panel.item.recheckButton : null // qmllint disable type
            }
        }
    }

    Component {
        id: categories
        CatalogueGrid {
            id: grid
            objectName: "vodTabCatalogue"
            // qmllint disable unqualified
            logic: tabLogic.catalogue
            playlistSelector: screen.playlistSelector
            expiredPanel: screen.expiredPanel
            VodFocusNode { tab: tabLogic; label: "catalogSortStop"; target: grid.sortButton }
            VodFocusNode { tab: tabLogic; label: tabLogic.label("CatDropdown"); target: grid.categorySelector }
            VodFocusNode { tab: tabLogic; label: tabLogic.label("PlaylistPill"); target: grid.playlistPicker }
            VodFocusNode { tab: tabLogic; label: tabLogic.label("CatSearch"); target: grid; method: "focusSearch" }
            VodFocusNode { tab: tabLogic; label: "poster"; target: grid; method: "focusFirstTile" }
            // qmllint enable unqualified
        }
    }

    Component {
        id: discover
        Loader {
            id: page
            objectName: "vodTabDiscover"
            sourceComponent: screen.discoverBody ? screen.discoverBody : discoverStandIn // qmllint disable unqualified
            onLoaded: if (page.item && page.item.tab !== undefined) page.item.tab = tabLogic // qmllint disable unqualified type
        }
    }
    Component {
        id: discoverStandIn
        EmptyState {
            icon: "auto_awesome"
            title: Strings.tr("discover", Strings.revision)
            message: Strings.tr("section_not_available_yet", Strings.revision)
        }
    }

    Component {
        id: continueSection
        VodContinueSection { tab: tabLogic } // qmllint disable unqualified
    }
    Component {
        id: favouritesSection
        VodFavouritesSection { tab: tabLogic } // qmllint disable unqualified
    }
    Component {
        id: sharedSection
        VodSharedSection { tab: tabLogic } // qmllint disable unqualified
    }
    Component {
        id: plainGrid
        VodSectionGrid { tab: tabLogic } // qmllint disable unqualified
    }

    // The short confirmations of multi-select.
    Rectangle {
        id: snack
        objectName: "vodTabSnack"
        property string text: ""
        function show(message) {
            snack.text = message
            snack.visible = true
            hide.restart()
        }
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xl
        width: Math.min(parent.width - 32, snackText.implicitWidth + 48)
        height: 48
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
        StyledText {
            id: snackText
            anchors.centerIn: parent
            textStyle: TarvoType.bodyMedium
            color: "white"
            text: snack.text
        }
        Timer {
            id: hide
            interval: 3000
            onTriggered: snack.visible = false
        }
    }
}
