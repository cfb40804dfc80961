import QtQuick
import TarvoTV.Settings

// The playback-diagnostics switch for the row under the version line: hidden (no space at all)
// until five quick taps on the version line reveal it, unless it is on or a report was sent.
// `diag` is shared with the DiagTapArea around the version line.
SettingsSwitchRow {
    id: tile
    objectName: "playbackDiagTile"

    required property PlaybackDiagTileState diag

    visible: tile.diag.visible
    height: visible ? implicitHeight : 0
    enabled: tile.diag.enabled
    icon: "monitor_heart"
    title: tile.diag.title
    subtitle: tile.diag.subtitle
    checked: tile.diag.value
    onToggled: (on) => tile.diag.setValue(on)
}
