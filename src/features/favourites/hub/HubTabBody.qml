import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The body of one hub tab other than "all": its grid of cards, a progress ring while the list
// loads for the first time, or "Nothing here yet".
Item {
    id: body

    property FavouritesHubState hub: null
    property int tab: 0
    property var upAction: null
    readonly property int count: grid.count
    readonly property real card: hub ? hub.cardWidth : 224
    readonly property real poster: hub ? hub.posterWidth * (hub.tvDevice ? 1.15 : 1) : 112

    objectName: "hubTabBody"

    // Focuses the first card once the grid has made it; false while it has not.
    function focusFirst() { return grid.count > 0 && grid.focusIndex(0) }

    HubGrid {
        id: grid
        anchors.fill: parent
        visible: count > 0
        hub: body.hub
        rail: body.hub ? body.hub.tabRail(body.tab) : ""
        model: body.hub ? body.hub.tabItems : null
        upAction: body.upAction
        minTile: body.tab === FavouritesHubState.TabMovies || body.tab === FavouritesHubState.TabSeries
                 ? body.poster : 0.85 * body.card
        maxTile: body.tab === FavouritesHubState.TabMovies || body.tab === FavouritesHubState.TabSeries
                 ? 1.5 * body.poster : 1.5 * body.card
        rowHeight: body.tab === FavouritesHubState.TabLive ? HubRules.liveHeightFor(tileWidth)
                   : body.tab === FavouritesHubState.TabRecordings ? HubRules.recordingHeightFor(tileWidth)
                   : body.tab === FavouritesHubState.TabGroups ? tileWidth * 9 / 16
                   : HubRules.posterHeightFor(tileWidth)
    }

    ManageSpinner {
        objectName: "hubTabLoading"
        anchors.centerIn: parent
        visible: grid.count === 0 && (body.hub ? body.hub.tabLoading : false)
    }
    StyledText {
        objectName: "hubTabEmpty"
        anchors.centerIn: parent
        visible: grid.count === 0 && !(body.hub ? body.hub.tabLoading : true)
        textStyle: TarvoType.bodyLarge
        textFormat: Text.PlainText
        color: TarvoColors.textSecondary
        text: Strings.tr("favourites_tab_empty", Strings.revision)
    }
}
