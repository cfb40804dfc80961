import QtQuick
import TarvoTV
import TarvoTV.Live

// The wide header of the live tab: the playlist switcher, the all-channels button and the mode
// buttons (reminders, recordings while recording is offered, shared with its unseen count).
Item {
    id: header
    required property LiveScreenState screenState
    readonly property alias playlistBox: switcher
    signal pickerRequested()

    implicitHeight: 68

    // The focus target of a mode's button (its chip position), or null when it has none here.
    function chipFor(position) {
        switch (position) {
        case LiveScreenState.AllChannels: return allButton
        case LiveScreenState.Recordings: return recordingsButton.visible ? recordingsButton : null
        case LiveScreenState.Reminders: return remindersButton
        case LiveScreenState.SharedWithMe: return sharedButton
        default: return null
        }
    }

    Keys.onPressed: function(event) {
        if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down) return
        let position = -1
        for (const p of [LiveScreenState.AllChannels, LiveScreenState.Recordings, LiveScreenState.Reminders,
                         LiveScreenState.SharedWithMe]) {
            const chip = header.chipFor(p)
            if (chip && chip.activeFocus) position = p
        }
        if (position < 0 && !switcher.activeFocus) return
        if (event.key === Qt.Key_Down && position < 0) return
        // Only a TV device handles these; elsewhere the ordinary traversal moves focus.
        event.accepted = header.screenState.chipKey(position, event.key === Qt.Key_Up, event.isAutoRepeat, false)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: TarvoSpacing.md
        anchors.rightMargin: TarvoSpacing.md
        anchors.topMargin: TarvoSpacing.sm
        anchors.bottomMargin: TarvoSpacing.sm
        spacing: TarvoSpacing.sm
        readonly property real unit: (width - 2 * spacing) / 4

        Item {
            width: parent.unit
            height: parent.height
            LivePlaylistSwitcher {
                id: switcher
                objectName: "livePlaylistBox"
                anchors.fill: parent
                visible: header.screenState.playlistCount > 0
                playlistId: header.screenState.activePlaylistId
                name: header.screenState.activePlaylistName
                countText: header.screenState.playlistCountText
                onSelect: header.pickerRequested()
            }
        }
        LiveHeaderButton {
            id: allButton
            objectName: "liveChip0"
            width: parent.unit
            height: parent.height
            autofocus: header.screenState.tvDevice
            label: Strings.tr("all_channels", Strings.revision)
            iconName: "live_tv"
            onSelect: header.screenState.selectMode(LiveScreenState.AllChannels)
        }
        Row {
            id: modes
            width: 2 * parent.unit
            height: parent.height
            spacing: TarvoSpacing.sm
            readonly property int count: recordingsButton.visible ? 3 : 2
            readonly property real buttonWidth: (width - (count - 1) * spacing) / count
            LiveHeaderButton {
                id: remindersButton
                objectName: "liveChip4"
                width: modes.buttonWidth
                height: parent.height
                label: Strings.tr("reminders", Strings.revision)
                iconName: "notifications_active"
                onSelect: header.screenState.selectMode(LiveScreenState.Reminders)
            }
            LiveHeaderButton {
                id: recordingsButton
                objectName: "liveChip3"
                visible: header.screenState.canRecord
                width: modes.buttonWidth
                height: parent.height
                label: Strings.tr("recordings", Strings.revision)
                iconName: "fiber_manual_record"
                iconColor: TarvoColors.error
                onSelect: header.screenState.selectMode(LiveScreenState.Recordings)
            }
            LiveHeaderButton {
                id: sharedButton
                objectName: "liveChip6"
                width: modes.buttonWidth
                height: parent.height
                label: Strings.tr("shared", Strings.revision)
                iconName: "swap_horiz"
                badge: header.screenState.unseenShared
                onSelect: header.screenState.selectMode(LiveScreenState.SharedWithMe)
            }
        }
    }
}
