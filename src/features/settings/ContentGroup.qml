import QtQuick
import TarvoTV
import TarvoTV.Settings

// Content & playlists: the playlists page, the catalogue, the category pages and the three
// group managers.
SettingsScaffold {
    id: page
    objectName: "contentGroup"

    title: Strings.tr("settings_content", Strings.revision)

    ContentGroupState { id: content }

    SettingsTile {
        objectName: "contentPlaylists"
        autofocus: true
        icon: "playlist_play"
        title: Strings.tr("playlists", Strings.revision)
        subtitle: content.activeName !== "" ? content.activeName : Strings.tr("none_active", Strings.revision)
        onSelect: page.push(playlistsPage)
    }
    SettingsTile {
        objectName: "contentCatalogue"
        icon: "analytics"
        title: Strings.tr("my_catalogue", Strings.revision)
        subtitle: Strings.tr("my_catalogue_subtitle", Strings.revision)
        onSelect: content.openCatalogue()
    }
    SettingsTile {
        objectName: "contentLiveCategories"
        icon: "live_tv"
        title: Strings.tr("live_tv_categories", Strings.revision)
        subtitle: Strings.tr("live_tv_categories_subtitle", Strings.revision)
        onSelect: page.push(categoriesPage, { kind: "live" })
    }
    SettingsTile {
        objectName: "contentMovieCategories"
        icon: "movie"
        title: Strings.tr("movie_categories", Strings.revision)
        subtitle: Strings.tr("movie_categories_subtitle", Strings.revision)
        onSelect: page.push(categoriesPage, { kind: "movie" })
    }
    SettingsTile {
        objectName: "contentSeriesCategories"
        icon: "tv"
        title: Strings.tr("series_categories", Strings.revision)
        subtitle: Strings.tr("series_categories_subtitle", Strings.revision)
        onSelect: page.push(categoriesPage, { kind: "series" })
    }
    SettingsDivider {}
    SettingsTile {
        objectName: "contentLiveGroups"
        icon: "folder"
        title: Strings.tr("live_groups", Strings.revision)
        subtitle: Strings.tr("live_groups_subtitle", Strings.revision)
        onSelect: content.openGroups("channel")
    }
    SettingsTile {
        objectName: "contentMovieGroups"
        icon: "folder"
        title: Strings.tr("movie_groups", Strings.revision)
        subtitle: Strings.tr("movie_groups_subtitle", Strings.revision)
        onSelect: content.openGroups("movie")
    }
    SettingsTile {
        objectName: "contentSeriesGroups"
        icon: "folder"
        title: Strings.tr("series_groups", Strings.revision)
        subtitle: Strings.tr("series_groups_subtitle", Strings.revision)
        onSelect: content.openGroups("series")
    }

    Component { id: playlistsPage; PlaylistsSection {} }
    Component { id: categoriesPage; CategoryVisibilitySection {} }
}
