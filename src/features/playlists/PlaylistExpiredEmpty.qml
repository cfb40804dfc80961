import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Playlists

// Shown in place of the catalogue while the active line is unusable: what is wrong with it,
// a recheck and, when the provider is silent and another playlist exists, a way to switch.
Item {
    id: root
    // A screen that moves focus to the recheck button itself sets this false (it then owns the
    // button through `recheckButton`); otherwise the button takes focus on arrival.
    property bool autofocusRecheck: true
    readonly property alias recheckButton: recheck
    readonly property alias line: line

    PlaylistLineState { id: line }

    EmptyState {
        anchors.fill: parent
        icon: "report_gmailerrorred"
        title: Strings.tr(line.titleKey, Strings.revision)
        message: Strings.tr(line.messageKey, Strings.revision) + (line.addendumKey ? "\n\n" + Strings.tr(line.addendumKey, Strings.revision) : "")
        action: actions
    }

    Flow {
        id: actions
        objectName: "emptyActions"
        spacing: TarvoSpacing.md
        width: Math.min(implicitWidthHint, root.width - 64)
        readonly property real implicitWidthHint: recheck.width + (switchButton.visible ? switchButton.width + 12 : 0)
        height: childrenRect.height

        EmptyActionButton {
            id: recheck
            objectName: "recheckButton"
            autofocus: root.autofocusRecheck
            busy: line.checking
            iconName: "refresh"
            label: line.checking ? Strings.tr("playlist_expired_checking", Strings.revision) : Strings.tr("playlist_expired_recheck", Strings.revision)
            onSelect: line.recheck()
        }
        EmptyActionButton {
            id: switchButton
            objectName: "switchPlaylistButton"
            visible: line.canSwitch
            iconName: "swap_horiz"
            label: Strings.tr("switch_playlist", Strings.revision)
            onSelect: if (line.playlists.rowCount() > 1) picker.open()
        }
    }

    SwitchPlaylistDialog {
        id: picker
        objectName: "switchPlaylistDialog"
        playlists: line.playlists
        firstOther: line.firstOther
        onChosen: (id) => line.switchTo(id)
    }
}
