import QtQuick
import TarvoTV
import TarvoTV.Settings

// Advanced: the update check, how long lists stay fresh, clearing caches, a forced refetch,
// restarting the program and resetting its cached content. A clearing action shows its progress
// over the page until it is done.
SettingsScaffold {
    id: page
    objectName: "advancedSection"

    title: Strings.tr("advanced", Strings.revision)

    AdvancedState {
        id: logic
        onMessage: (text) => page.snack(text)
    }
    AboutState {
        id: about
        onMessage: (text) => page.snack(text)
    }

    SettingsTile {
        objectName: "advancedUpdates"
        autofocus: true
        icon: "system_update"
        title: Strings.tr("check_for_updates", Strings.revision)
        subtitle: Strings.tr("version", Strings.revision) + " " + about.versionName
        onSelect: about.checkForUpdates()
    }
    SettingsTile {
        objectName: "advancedRefresh"
        icon: "schedule"
        title: Strings.tr("content_refresh", Strings.revision)
        subtitle: Strings.tr("content_refresh_subtitle", Strings.revision) + " · " + logic.refreshLabel
        onSelect: logic.pickCatalogRefresh()
    }
    SettingsTile {
        objectName: "advancedClearCache"
        icon: "cleaning_services"
        title: Strings.tr("clear_cache", Strings.revision)
        subtitle: Strings.tr("clear_cache_subtitle", Strings.revision)
        onSelect: logic.clearCache()
    }
    SettingsTile {
        objectName: "advancedResync"
        icon: "sync"
        title: Strings.tr("force_resync", Strings.revision)
        subtitle: Strings.tr("force_resync_subtitle", Strings.revision)
        onSelect: logic.forceResync()
    }
    SettingsTile {
        objectName: "advancedRestart"
        icon: "restart_alt"
        title: Strings.tr("restart_app", Strings.revision)
        subtitle: Strings.tr("restart_app_subtitle", Strings.revision)
        onSelect: logic.restartApp()
    }
    SettingsDivider {}
    SettingsTile {
        objectName: "advancedReset"
        icon: "delete_forever"
        danger: true
        title: Strings.tr("reset_app", Strings.revision)
        subtitle: Strings.tr("reset_app_subtitle", Strings.revision)
        onSelect: logic.resetApp()
    }

    // The progress of a clearing action, over the page; the keys wait behind it.
    Rectangle {
        objectName: "advancedProgress"
        parent: page
        anchors.fill: parent
        visible: logic.progressText !== ""
        color: TarvoColors.scrim
        z: 10
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            spacing: TarvoSpacing.md
            ManageSpinner { anchors.horizontalCenter: parent.horizontalCenter }
            StyledText {
                objectName: "advancedProgressText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: logic.progressText
                textStyle: TarvoType.bodyMedium
            }
        }
    }
}
