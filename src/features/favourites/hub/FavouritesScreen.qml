import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The page the main navigation opens for favourites: the hub and nothing else.
FavouritesHubScreen {
    objectName: "favouritesPage"
}
