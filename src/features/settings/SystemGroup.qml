import QtQuick
import TarvoTV
import TarvoTV.Settings

// System & about: the About page and the advanced page.
SettingsScaffold {
    id: page
    objectName: "systemGroup"

    title: Strings.tr("settings_system", Strings.revision)

    SettingsRootState { id: rootState }

    SettingsTile {
        objectName: "systemAbout"
        autofocus: true
        icon: "info_outline"
        title: Strings.tr("about", Strings.revision)
        subtitle: Strings.tr("version", Strings.revision) + " " + rootState.versionName
        onSelect: page.push(aboutPage)
    }
    SettingsTile {
        objectName: "systemAdvanced"
        icon: "build"
        title: Strings.tr("advanced", Strings.revision)
        subtitle: Strings.tr("advanced_subtitle", Strings.revision)
        onSelect: page.push(advancedPage)
    }

    Component { id: aboutPage; AboutSection {} }
    Component { id: advancedPage; AdvancedSection {} }
}
