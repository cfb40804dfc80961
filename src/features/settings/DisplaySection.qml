import QtQuick
import TarvoTV
import TarvoTV.Settings

// The display page: channel logos, the live auto-preview and the display size.
SettingsScaffold {
    id: page
    objectName: "displaySection"

    title: Strings.tr("display", Strings.revision)

    DisplayState { id: display }

    SettingsSwitchRow {
        objectName: "displayLogos"
        autofocus: true
        icon: "image"
        title: Strings.tr("show_channel_logos", Strings.revision)
        subtitle: Strings.tr("channel_logos_subtitle", Strings.revision)
        checked: display.channelLogos
        onToggled: (on) => display.setChannelLogos(on)
    }
    SettingsSwitchRow {
        objectName: "displayAutoPreview"
        icon: "play_arrow"
        title: Strings.tr("live_autoplay_preview", Strings.revision)
        subtitle: Strings.tr("live_autoplay_preview_subtitle", Strings.revision)
        checked: display.autoPreview
        onToggled: (on) => display.setAutoPreview(on)
    }
    DisplaySizeControl { display: display }
}
