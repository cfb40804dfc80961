pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The playlists of this device (the active one marked, with its expiry line) and their menus;
// the account's playlists not used here; adding a playlist; the guide sources page.
SettingsScaffold {
    id: page
    objectName: "playlistsSection"

    title: Strings.tr("playlists", Strings.revision)

    PlaylistsState {
        id: lists
        onMessage: (text) => page.snack(text)
        onGuideSourcesWanted: page.push(guidePage)
    }

    function toneColour(tone) {
        if (tone === "error") return TarvoColors.error
        if (tone === "warning") return TarvoColors.expirySoon
        return TarvoColors.textSecondary
    }

    Item {
        objectName: "playlistsLoading"
        visible: lists.phase === "loading"
        width: parent.width
        height: visible ? 64 : 0
        ManageSpinner { anchors.centerIn: parent }
    }
    StyledText {
        objectName: "playlistsError"
        visible: lists.phase === "error"
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        topPadding: TarvoSpacing.lg
        bottomPadding: TarvoSpacing.lg
        text: lists.errorText
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignLeft
    }
    Repeater {
        model: lists.playlists
        delegate: PlaylistSettingsRow {
            required property int index
            objectName: "playlistRow_" + playlistId
            firstRow: index === 0
            onMenu: lists.openMenu(playlistId)
            onSelect: if (!active) lists.act(playlistId, "activate")
            expiryColour: page.toneColour(expiryTone)
        }
    }

    Column {
        objectName: "offHereSection"
        visible: lists.offHereCount > 0
        width: parent.width
        SettingsDivider {}
        StyledText {
            objectName: "offHereCaption"
            x: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            topPadding: TarvoSpacing.sm
            bottomPadding: TarvoSpacing.sm
            text: Strings.tr("on_account_not_here", Strings.revision)
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textSecondary
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: lists.offHere
            delegate: SettingsTile {
                required property string entryId
                required property string name
                required property string typeLabel
                objectName: "offHere_" + entryId
                icon: "add_circle_outline"
                title: name
                subtitle: typeLabel + " · " + Strings.tr("use_on_this_device", Strings.revision)
                onSelect: lists.useHere(entryId)
            }
        }
    }

    SettingsDivider {}
    SettingsTile {
        objectName: "playlistsAdd"
        autofocus: lists.playlistCount === 0
        icon: "add"
        title: Strings.tr("add_playlist", Strings.revision)
        onSelect: lists.addPlaylist()
    }
    SettingsTile {
        objectName: "playlistsGuides"
        icon: "event_note"
        title: Strings.tr("tv_guides", Strings.revision)
        subtitle: Strings.tr("tv_guides_subtitle", Strings.revision)
        onSelect: page.push(guidePage)
    }

    Component { id: guidePage; GuideSourcesScreen {} }
}
