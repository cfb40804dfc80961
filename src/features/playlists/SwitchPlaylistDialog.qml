pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV

// Picks another playlist: one row per playlist, the active one marked; focus starts on the
// first playlist that is not the active one. Choosing the active one closes without change.
Popup {
    id: dialog
    // The playlists (roles playlistId, name, current: the active one).
    property var playlists: null
    property int firstOther: -1
    signal chosen(string playlistId)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { color: TarvoColors.bgSecondary; radius: TarvoRadii.card }

    contentItem: Column { // qmllint disable deferred-property-id
        topPadding: 20
        bottomPadding: TarvoSpacing.md
        spacing: TarvoSpacing.xs
        StyledText {
            x: 24
            width: parent.width - 48
            textStyle: TarvoType.titleMedium
            font.weight: Font.Bold
            color: "white"
            text: Strings.tr("switch_playlist", Strings.revision)
        }
        Item { width: 1; height: 8 }
        Repeater {
            model: dialog.opened ? dialog.playlists : null
            TarvoFocusable {
                id: switchRow
                required property string playlistId
                required property string name
                required property bool current
                required property int index
                objectName: "switchRow_" + index
                x: 8
                width: dialog.width - 16
                borderRadius: TarvoRadii.card
                glow: false
                autofocus: index === dialog.firstOther
                onSelect: {
                    const id = current ? "" : playlistId
                    dialog.close()
                    if (id) dialog.chosen(id)
                }
                Item {
                    implicitHeight: 44 + 4
                    Row {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TarvoSpacing.md
                        TarvoIcon {
                            name: switchRow.current ? "radio_button_checked" : "radio_button_unchecked"
                            size: 20
                            color: switchRow.current ? TarvoColors.textSecondary : "white"
                        }
                        StyledText {
                            width: dialog.width - 16 - 32 - 32
                            textStyle: TarvoType.bodyLarge
                            color: switchRow.current ? TarvoColors.textSecondary : "white"
                            elide: Text.ElideRight
                            text: switchRow.name
                        }
                    }
                }
            }
        }
    }
}
