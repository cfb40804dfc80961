import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.Onboarding
import TarvoTV.Live
import TarvoTV.Guide
import TarvoTV.Playlists
import TarvoTV.Films
import TarvoTV.Home
import TarvoTV.Search
import TarvoTV.Favourites
import TarvoTV.Settings
import TarvoTV.FreeHub
import TarvoTV.Recordings
import TarvoTV.Audio

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

// The screen that holds the application after start-up: the add-playlist screen while there is
// no playlist, the Home splash while Home loads its first data, else the seven tabs under the
// navigation bar. Behaviour lives in MainScaffoldState; this file lays it out.
Item {
    id: scaffold
    objectName: "mainScaffold"
    readonly property alias shellState: shell

    MainScaffoldState {
        id: shell
        objectName: "scaffoldState"
    }

    // The tabs and the screen of each (tabs.movies: a Component); a tab without one shows that its
    // section is not available yet. Each section sets its own screen when it lands.
    readonly property alias tabs: registry
    ScaffoldTabs {
        id: registry
        home: homeTab
        live: liveTab
        movies: moviesTab
        series: seriesTab
        radio: radioTab
        hub: hubTab
        search: searchTab
    }
    Component {
        id: homeTab
        HomeScreen { objectName: "tabPage0" }
    }
    Component {
        id: liveTab
        LiveScreen {
            objectName: "tabPage1"
            expiredPanel: Component { PlaylistExpiredEmpty {} }
            addPlaylistPage: Component { AddPlaylistScreen {} }
            editDialog: Component { PlaylistEditDialog {} }
            remindersBody: Component { UpcomingRemindersView {} }
            epgSourcesPage: Component { GuideSourcesScreen {} }
            liveCategoriesPage: Component { CategoryVisibilitySection { kind: "live" } }
            recordingsBody: Component { RecordingsScreen { embedded: true } }
        }
    }

    Component {
        id: radioTab
        RadioTab { objectName: "tabPage4" }
    }

    Component {
        id: moviesTab
        MoviesScreen {
            objectName: "tabPage2"
            expiredPanel: Component { PlaylistExpiredEmpty {} }
            discoverBody: Component { VodDiscoverBody { series: false } }
            playlistSelector: Component { PlaylistSelector { scopeName: "vod"; scoped: true; showAll: true; compact: true } }
        }
    }
    Component {
        id: seriesTab
        SeriesScreen {
            objectName: "tabPage3"
            expiredPanel: Component { PlaylistExpiredEmpty {} }
            discoverBody: Component { VodDiscoverBody { series: true } }
            playlistSelector: Component { PlaylistSelector { scopeName: "vod"; scoped: true; showAll: true; compact: true } }
        }
    }

    Component {
        id: hubTab
        HubScreen { objectName: "tabPage5" }
    }
    Component {
        id: searchTab
        SearchScreen {
            objectName: "tabPage6"
            playlistSelector: Component { PlaylistSelector { scopeName: "search"; scoped: true; showAll: true; compact: true; addPlaylistPage: Component { AddPlaylistScreen {} } } }
        }
    }

    // No playlist yet: the add-playlist screen; its back shows the tabs without one.
    Loader {
        id: emptyState
        objectName: "scaffoldEmptyState"
        anchors.fill: parent
        active: shell.showEmptyState
        sourceComponent: AddPlaylistScreen {
            showAppBar: true
            focus: true
            onBack: shell.enterDemoMode() // qmllint disable unqualified
        }
        onLoaded: (item as Item).forceActiveFocus()
    }

    Loader {
        objectName: "scaffoldSplash"
        anchors.fill: parent
        active: !shell.showEmptyState && shell.showSplash
        sourceComponent: SplashScreen {
            text: Strings.tr("loading_your_library", Strings.revision)
            showProgress: true
            durationMs: 90000
        }
    }

    Loader {
        id: shellLoader
        objectName: "scaffoldShell"
        anchors.fill: parent
        active: !shell.showEmptyState && !shell.showSplash
        // The shell and the tab it shows are made in slices between frames; a key or a click
        // meanwhile finishes them first. Drawn only once whole, as the gate draws its views.
        asynchronous: true
        visible: status === Loader.Ready
        // An offer or notice over the tabs keeps their keys from reaching them.
        enabled: !overlays.coversContent
        sourceComponent: shell.wideLayout ? wideShell : narrowShell
    }
    LoadBeforeInput { loader: shellLoader }

    // The update offer, the expired-playlist notice, reminder and recording popups and banners.
    ScaffoldOverlays {
        id: overlays
        objectName: "scaffoldOverlays"
        anchors.fill: parent
        visible: shellLoader.active
    }

    Component {
        id: tabStack
        Item {
            Repeater {
                model: registry.sections // qmllint disable unqualified
                Loader {
                    id: tabSlot
                    required property int tab
                    required property string textKey
                    required property string iconName
                    objectName: "tabSlot" + tab
                    anchors.fill: parent
                    // Only the shown tab exists; leaving a tab discards it.
                    active: tab === shell.currentTab // qmllint disable unqualified
                    // A tab's screen is made in slices between frames, so the window keeps drawing
                    // while a big one (the Live tab over a big playlist) is made; a key or a click
                    // meanwhile finishes it first.
                    asynchronous: true
                    // Shown once whole: until then the bar keeps the focus and the shell's backdrop
                    // shows through.
                    visible: active && status === Loader.Ready
                    sourceComponent: registry.screens[tab] || placeholder // qmllint disable unqualified
                    LoadBeforeInput { loader: tabSlot }
                    Component {
                        id: placeholder
                        SectionPlaceholder {
                            // qmllint disable unqualified
                            objectName: "tabPage" + tabSlot.tab
                            title: Strings.tr(tabSlot.textKey, Strings.revision)
                            icon: tabSlot.iconName
                            // qmllint enable unqualified
                        }
                    }
                }
            }
        }
    }

    Component {
        id: wideShell
        Rectangle {
            color: TarvoColors.bgPrimary
            PaletteBackdrop { anchors.fill: parent }
            DpadRescue {
                id: rescue
                anchors.fill: parent
                focus: true
                onLost: shell.focusNavTab() // qmllint disable unqualified
                ScaffoldContentKeys {
                    anchors.fill: parent
                    scaffold: shell // qmllint disable unqualified
                    TarvoTopNav {
                        id: topNav
                        // qmllint disable unqualified
                        tabs: registry
                        width: parent.width
                        currentIndex: shell.currentTab
                        settingsBadge: shell.settingsBadge
                        notificationsBadge: shell.notificationBadge
                        onNotifications: shell.openNotifications()
                        screenWidth: scaffold.width
                        onTab: (index) => shell.selectTab(index)
                        onSearch: shell.selectTab(ScaffoldTabs.Search)
                        onFavourites: shell.openFavourites()
                        onSettings: shell.openSettings()
                        // qmllint enable unqualified
                    }
                    Rectangle {
                        id: divider
                        anchors.top: topNav.bottom
                        width: parent.width
                        height: 1
                        color: TarvoColors.bgTertiary
                    }
                    Loader {
                        objectName: "tabStack"
                        anchors.top: divider.bottom
                        anchors.bottom: parent.bottom
                        width: parent.width
                        sourceComponent: tabStack // qmllint disable unqualified
                    }
                    Binding { target: shell; property: "navItems"; value: topNav.tabItems } // qmllint disable unqualified
                    Binding { target: shell; property: "navBar"; value: topNav } // qmllint disable unqualified
                }
                // Outside the Up-key handler: Up on a chip is ordinary traversal.
                GlobalRecordingBar {
                    objectName: "recordingBar"
                    anchors.bottom: parent.bottom
                    width: parent.width
                    snackHost: overlays.overlays // qmllint disable unqualified
                    onShowLive: shell.selectTab(ScaffoldTabs.Live) // qmllint disable unqualified
                }
            }
        }
    }

    Component {
        id: narrowShell
        Rectangle {
            color: TarvoColors.bgPrimary
            TarvoAppBar {
                id: appBar
                width: parent.width
                // qmllint disable unqualified
                screenWidth: scaffold.width
                notificationsBadge: shell.notificationBadge
                onNotifications: shell.openNotifications()
                onMyList: shell.openWatchlist()
                onFavourites: shell.openFavourites()
                onSettings: shell.openSettings()
                // qmllint enable unqualified
            }
            Loader {
                id: narrowContent
                anchors.top: appBar.bottom
                anchors.bottom: bottomBar.top
                width: parent.width
                sourceComponent: tabStack // qmllint disable unqualified
            }
            GlobalRecordingBar {
                objectName: "recordingBar"
                anchors.bottom: narrowContent.bottom
                width: parent.width
                snackHost: overlays.overlays // qmllint disable unqualified
                onShowLive: shell.selectTab(ScaffoldTabs.Live) // qmllint disable unqualified
            }
            ShellBottomBar {
                id: bottomBar
                tabs: registry // qmllint disable unqualified
                anchors.bottom: parent.bottom
                width: parent.width
                currentIndex: shell.currentTab // qmllint disable unqualified
                onTab: (index) => shell.selectTab(index)
            }
        }
    }

    // Pages opened from the navigation: their sections are not built yet.
    Component {
        id: sectionPage
        Rectangle {
            property string title: ""
            property string icon: ""
            color: TarvoColors.bgPrimary
            SectionPlaceholder {
                anchors.fill: parent
                title: parent.title
                icon: parent.icon
            }
            PageBackButton {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: TarvoSpacing.lg
                autofocus: true
            }
        }
    }

    Component {
        id: inboxPage
        NotificationsInbox {}
    }

    Component {
        id: watchlistPage
        WatchlistScreen {}
    }

    Component {
        id: favouritesPage
        FavouritesScreen { remindersSection: Component { RemindersSection {} } }
    }

    Connections {
        target: shell
        function onPageRequested(page) {
            if (page === "notifications") {
                if (shell.navigator) shell.navigator.push(inboxPage, { objectName: "notificationsPage" })
                return
            }
            if (page === "watchlist") {
                if (shell.navigator) shell.navigator.push(watchlistPage)
                return
            }
            if (page === "favourites") {
                if (shell.navigator) shell.navigator.push(favouritesPage)
                return
            }
            if (page === "settings") {
                SettingsKit.openSettings()
                return
            }
            const titles = { notifications: ["notifications", "notifications"] }
            const t = titles[page]
            if (shell.navigator && t)
                shell.navigator.push(sectionPage, { objectName: page + "Page", title: Strings.tr(t[0], Strings.revision), icon: t[1] })
        }
        function onDialogRequested(id, title, message) {
            const nav = shell.navigator
            if (nav) {
                const dialog = nav.pushDialog(exitDialog, { requestId: id, title: title, message: message })
                dialog.answered.connect((result) => {
                    dialog.done = true
                    nav.pop()
                    shell.answerDialog(id, result)
                })
            } else {
                localDialog.sourceComponent = exitDialog
                localDialog.item.requestId = id
                localDialog.item.title = title
                localDialog.item.message = message
                localDialog.item.answered.connect((result) => {
                    localDialog.item.done = true
                    localDialog.sourceComponent = undefined
                    shell.answerDialog(id, result)
                })
            }
        }
    }

    Component {
        id: exitDialog
        ExitDialog {
            property int requestId: 0
            property bool done: false
            // Closed without an answer (back, the window going away): the caller stays.
            Component.onDestruction: if (!done) shell.answerDialog(requestId, false) // qmllint disable unqualified
        }
    }

    // Without a navigator (a scaffold shown on its own) the dialog sits over the scaffold.
    Rectangle {
        anchors.fill: parent
        visible: localDialog.item !== null
        color: TarvoColors.scrim
        FocusScope {
            anchors.fill: parent
            focus: localDialog.item !== null
            Loader {
                id: localDialog
                anchors.fill: parent
                focus: true
            }
        }
    }
}
