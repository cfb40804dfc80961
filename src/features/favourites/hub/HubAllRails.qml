import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The hub's "all" tab: the upcoming reminders (the section the app hands in) and the groups, live,
// films, series and recordings rails one under the other, or a progress ring while the lists load
// for the first time, or the empty state.
Item {
    id: rails

    property FavouritesHubState hub: null
    // The upcoming reminders section, from the guide; nothing without one.
    property Component remindersSection: null
    signal seeAll(int tab)

    objectName: "hubAllRails"

    Flickable {
        id: scroller
        objectName: "hubAllScroll"
        anchors.fill: parent
        visible: rails.hub ? rails.hub.hasContent : false
        clip: true
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: scroller.width
            spacing: 8

            Loader {
                objectName: "hubReminders"
                width: column.width
                active: rails.remindersSection !== null
                // Made over the frames after the rails', so it holds no frame of the opening up.
                asynchronous: true
                sourceComponent: rails.remindersSection
            }
            HubRail {
                hub: rails.hub
                railName: "groups"
                titleKey: "my_groups"
                icon: "collections_bookmark"
                model: rails.hub ? rails.hub.groupsRail : null
                itemHeight: rails.hub ? rails.hub.groupHeight * 1.04 : 0
                cardWidth: rails.hub ? rails.hub.cardWidth : 0
                seeAllTab: FavouritesHubState.TabGroups
                onSeeAll: (tab) => rails.seeAll(tab)
            }
            HubRail {
                hub: rails.hub
                railName: "live"
                titleKey: "live_tv"
                icon: "live_tv"
                model: rails.hub ? rails.hub.liveRail : null
                itemHeight: rails.hub ? rails.hub.liveHeight : 0
                cardWidth: rails.hub ? rails.hub.cardWidth : 0
                seeAllTab: FavouritesHubState.TabLive
                onSeeAll: (tab) => rails.seeAll(tab)
            }
            HubRail {
                hub: rails.hub
                railName: "movies"
                titleKey: "movies"
                icon: "movie"
                model: rails.hub ? rails.hub.moviesRail : null
                itemHeight: rails.hub ? rails.hub.posterHeight : 0
                cardWidth: rails.hub ? rails.hub.posterWidth : 0
                seeAllTab: FavouritesHubState.TabMovies
                onSeeAll: (tab) => rails.seeAll(tab)
            }
            HubRail {
                hub: rails.hub
                railName: "series"
                titleKey: "series"
                icon: "tv"
                model: rails.hub ? rails.hub.seriesRail : null
                itemHeight: rails.hub ? rails.hub.posterHeight : 0
                cardWidth: rails.hub ? rails.hub.posterWidth : 0
                seeAllTab: FavouritesHubState.TabSeries
                onSeeAll: (tab) => rails.seeAll(tab)
            }
            HubRail {
                hub: rails.hub
                railName: "recordings"
                titleKey: "recordings"
                icon: "fiber_manual_record"
                iconColor: TarvoColors.dangerPill
                model: rails.hub ? rails.hub.recordingsRail : null
                itemHeight: rails.hub ? rails.hub.recordingHeight : 0
                cardWidth: rails.hub ? rails.hub.cardWidth : 0
                seeAllTab: FavouritesHubState.TabRecordings
                onSeeAll: (tab) => rails.seeAll(tab)
            }
        }
    }

    ManageSpinner {
        objectName: "hubAllLoading"
        anchors.centerIn: parent
        visible: rails.hub ? !rails.hub.hasContent && rails.hub.allLoading : false
    }
    EmptyState {
        objectName: "hubAllEmpty"
        anchors.fill: parent
        visible: rails.hub ? !rails.hub.hasContent && !rails.hub.allLoading : false
        icon: "favorite_border"
        title: Strings.tr("no_favourites_yet", Strings.revision)
        message: Strings.tr("favourites_empty_message", Strings.revision)
    }
}
