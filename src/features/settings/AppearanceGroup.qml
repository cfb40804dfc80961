import QtQuick
import TarvoTV
import TarvoTV.Settings

// The appearance page: the home layout, discover row and display pages, three settings flipped
// in place (keyboard, clock, temperature unit) and the language page.
SettingsScaffold {
    id: page
    objectName: "appearanceGroup"

    title: Strings.tr("settings_appearance", Strings.revision)

    AppearanceState { id: appearance }

    SettingsTile {
        objectName: "appearanceHomeLayout"
        autofocus: true
        icon: "dashboard"
        title: Strings.tr("home_layout", Strings.revision)
        subtitle: Strings.tr("home_layout_subtitle", Strings.revision)
        onSelect: page.push(homeLayoutPage)
    }
    SettingsTile {
        objectName: "appearanceDiscover"
        icon: "auto_awesome"
        title: Strings.tr("discover_row", Strings.revision)
        subtitle: Strings.tr("discover_row_subtitle", Strings.revision)
        onSelect: page.push(discoverPage)
    }
    SettingsTile {
        objectName: "appearanceDisplay"
        icon: "palette"
        title: Strings.tr("display", Strings.revision)
        subtitle: Strings.tr("display_subtitle", Strings.revision)
        onSelect: page.push(displayPage)
    }
    SettingsTile {
        objectName: "appearanceKeyboard"
        icon: "keyboard"
        title: Strings.tr("keyboard", Strings.revision)
        subtitle: Strings.tr(appearance.ownKeyboard ? "keyboard_built_in" : "keyboard_device", Strings.revision)
        onSelect: appearance.toggleKeyboard()
    }
    SettingsTile {
        objectName: "appearanceClock"
        icon: "schedule"
        title: Strings.tr("clock", Strings.revision)
        subtitle: Strings.tr(appearance.clock24 ? "clock_24h" : "clock_12h", Strings.revision)
        onSelect: appearance.toggleClock()
    }
    SettingsTile {
        objectName: "appearanceTemperature"
        icon: "thermostat"
        title: Strings.tr("temperature_unit", Strings.revision)
        subtitle: Strings.tr(appearance.fahrenheit ? "fahrenheit" : "celsius", Strings.revision)
        onSelect: appearance.toggleFahrenheit()
    }
    SettingsTile {
        objectName: "appearanceLanguage"
        icon: "language"
        title: Strings.tr("language", Strings.revision)
        subtitle: Strings.tr("language_subtitle", Strings.revision)
        onSelect: page.push(languagePage)
    }

    Component { id: discoverPage; DiscoverSection {} }
    Component { id: homeLayoutPage; HomeLayoutSection {} }
    Component { id: displayPage; DisplaySection {} }
    Component { id: languagePage; LanguageScreen {} }
}
