pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The playback page: hardware decoding, always-on subtitles, stream statistics and, where this
// device can record, the recording margins.
SettingsScaffold {
    id: page
    objectName: "playbackSection"

    title: Strings.tr("playback", Strings.revision)

    PlaybackSectionState { id: playbackState }

    SettingsSwitchRow {
        objectName: "playbackHwDecoding"
        autofocus: true
        icon: "memory"
        title: Strings.tr("hardware_decoding", Strings.revision)
        subtitle: playbackState.hardwareDecoding ? Strings.trDevice("hw_decode_on", Strings.revision)
                                            : Strings.tr("hw_decode_off", Strings.revision)
        checked: playbackState.hardwareDecoding
        onToggled: (on) => playbackState.setHardwareDecoding(on)
    }
    SettingsSwitchRow {
        objectName: "playbackSubtitles"
        title: Strings.tr("subtitles", Strings.revision)
        subtitle: Strings.tr("subtitles_subtitle", Strings.revision)
        checked: playbackState.subtitles
        onToggled: (on) => playbackState.setSubtitles(on)
    }
    SettingsSwitchRow {
        objectName: "playbackStreamStats"
        title: Strings.tr("show_stream_stats", Strings.revision)
        subtitle: Strings.tr("stream_stats_subtitle", Strings.revision)
        checked: playbackState.streamStats
        onToggled: (on) => playbackState.setStreamStats(on)
    }
    SettingsTile {
        objectName: "playbackPadding"
        visible: playbackState.canRecord
        icon: "more_time"
        title: Strings.tr("recording_padding", Strings.revision)
        subtitle: playbackState.paddingLabel
        onSelect: page.pushDialog(marginsDialog)
    }

    Component {
        id: marginsDialog
        PaddingDialog {
            title: Strings.tr("recording_padding", Strings.revision)
            playback: playbackState
            onPicked: (before) => {
                playbackState.choicesFor(before)
                page.pushDialog(minutesDialog)
            }
        }
    }
    Component {
        id: minutesDialog
        PaddingDialog {
            minutes: true
            title: playbackState.choicesTitle
            playback: playbackState
        }
    }
}
