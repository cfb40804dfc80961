import QtQuick
import TarvoTV
import TarvoTV.Settings

// The display page: channel logos, the live auto-preview and the display size.
SettingsScaffold {
    id: page
    objectName: "displaySection"

    title: Strings.tr("display", Strings.revision)

    DisplayState { id: displayState }

    SettingsSwitchRow {
        objectName: "displayLogos"
        autofocus: true
        icon: "image"
        title: Strings.tr("show_channel_logos", Strings.revision)
        subtitle: Strings.tr("channel_logos_subtitle", Strings.revision)
        checked: displayState.channelLogos
        onToggled: (on) => displayState.setChannelLogos(on)
    }
    SettingsSwitchRow {
        objectName: "displayAutoPreview"
        icon: "play_arrow"
        title: Strings.tr("live_autoplay_preview", Strings.revision)
        subtitle: Strings.tr("live_autoplay_preview_subtitle", Strings.revision)
        checked: displayState.autoPreview
        onToggled: (on) => displayState.setAutoPreview(on)
    }
    DisplaySizeControl { display: displayState }
}
