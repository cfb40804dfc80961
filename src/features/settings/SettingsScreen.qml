import QtQuick
import TarvoTV
import TarvoTV.Settings

// The root of the settings: ten entries, each opening a page of its own. Entries whose page
// comes in a later version say so instead of opening nothing.
SettingsScaffold {
    id: root
    objectName: "settingsScreen"

    title: Strings.tr("settings", Strings.revision)

    SettingsRootState { id: rootState }
    ClearHistoryState {
        id: clearHistory
        onMessage: (text) => root.snack(text)
    }

    function later(key) { root.snack(SettingsKit.laterNotice(key)) }

    SettingsTile {
        objectName: "settingsAccount"
        autofocus: true
        icon: "person_outline"
        title: Strings.tr("settings_account", Strings.revision)
        subtitle: rootState.profileName !== "" ? rootState.profileName : Strings.tr("settings_account_sub", Strings.revision)
        onSelect: root.push(accountPage)
    }
    SettingsTile {
        objectName: "settingsContent"
        icon: "playlist_play"
        title: Strings.tr("settings_content", Strings.revision)
        subtitle: rootState.playlistName !== "" ? rootState.playlistName : Strings.tr("settings_content_sub", Strings.revision)
        onSelect: root.push(contentPage)
    }
    SettingsTile {
        objectName: "settingsFriends"
        icon: "group"
        title: Strings.tr("friends", Strings.revision)
        subtitle: Strings.tr("friends_subtitle", Strings.revision)
        badge: rootState.friendRequests
        onSelect: rootState.openFriends()
    }
    SettingsTile {
        objectName: "settingsLinkDevices"
        icon: "devices"
        title: Strings.tr("link_devices", Strings.revision)
        subtitle: Strings.tr("link_devices_sub", Strings.revision)
        onSelect: rootState.openLinkedDevices()
    }
    SettingsTile {
        objectName: "settingsClearHistory"
        icon: "history_toggle_off"
        title: Strings.tr("clear_history", Strings.revision)
        subtitle: Strings.tr("clear_history_sub", Strings.revision)
        onSelect: clearHistory.start()
    }
    SettingsTile {
        objectName: "settingsTheme"
        icon: "palette"
        title: Strings.tr("theme", Strings.revision)
        subtitle: rootState.themeName
        onSelect: root.push(themePage)
    }
    SettingsTile {
        objectName: "settingsPlayback"
        icon: "play_circle_outline"
        title: Strings.tr("playback", Strings.revision)
        subtitle: Strings.tr("settings_playback_sub", Strings.revision)
        onSelect: root.push(playbackPage)
    }
    SettingsTile {
        objectName: "settingsAppearance"
        icon: "palette"
        title: Strings.tr("settings_appearance", Strings.revision)
        subtitle: Strings.tr("settings_appearance_sub", Strings.revision)
        onSelect: root.push(appearancePage)
    }
    SettingsTile {
        objectName: "settingsNetwork"
        icon: "network_check"
        title: Strings.tr("settings_network", Strings.revision)
        subtitle: Strings.tr("settings_network_sub", Strings.revision)
        onSelect: root.push(networkPage)
    }
    SettingsTile {
        objectName: "settingsSystem"
        icon: "tune"
        title: Strings.tr("settings_system", Strings.revision)
        subtitle: Strings.tr("version", Strings.revision) + " " + rootState.versionName
        onSelect: root.push(systemPage)
    }

    Component { id: accountPage; AccountGroup {} }
    Component { id: themePage; ThemeSection {} }
    Component { id: playbackPage; PlaybackSection {} }
    Component { id: appearancePage; AppearanceGroup {} }
    Component { id: contentPage; ContentGroup {} }
    Component { id: systemPage; SystemGroup {} }
    Component { id: networkPage; ConnectionSection {} }
}
