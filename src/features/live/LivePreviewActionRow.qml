pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The preview's row of round actions over the picture's corner: full screen (the first, where the
// focus lands from the channel column), favourite, leave the group, record, subtitles, mute and
// more options. What each does is in LivePreviewActions.
Row {
    id: actionRow
    objectName: "livePreviewActions"
    required property LivePreviewActions actions
    readonly property Item firstButton: fullScreenButton
    // Down from any button: the pane moves the focus to the lines below the picture.
    signal downPressed()
    // Every key on the first button, for the arrow toward the channel column.
    signal firstButtonKey(var event)

    spacing: 8
    LivePreviewActionButton {
        id: fullScreenButton
        objectName: "livePreviewAction"
        icon: "fullscreen"
        tooltip: Strings.tr("watch_fullscreen", Strings.revision)
        fill: TarvoColors.accent
        iconColor: TarvoColors.onAccent
        onSelect: actionRow.actions.openFullScreen()
        onDownPressed: actionRow.downPressed()
        Keys.onPressed: (e) => actionRow.firstButtonKey(e)
    }
    LivePreviewActionButton {
        objectName: "livePreviewFavourite"
        icon: actionRow.actions.favourite ? "favorite" : "favorite_border"
        iconColor: actionRow.actions.favourite ? TarvoColors.accent : "white"
        tooltip: Strings.tr(actionRow.actions.favourite ? "favourited" : "favourite", Strings.revision)
        hasAction: actionRow.actions.favouriteEnabled
        onSelect: actionRow.actions.toggleFavourite()
        onDownPressed: actionRow.downPressed()
    }
    LivePreviewActionButton {
        objectName: "livePreviewLeaveGroup"
        visible: actionRow.actions.leaveGroupShown
        icon: "group_remove"
        tooltip: Strings.tr("remove_from_group", Strings.revision)
        onSelect: actionRow.actions.leaveGroup()
        onDownPressed: actionRow.downPressed()
    }
    LivePreviewActionButton {
        objectName: "livePreviewRecord"
        visible: actionRow.actions.recordShown
        icon: actionRow.actions.recordingNow ? "stop" : "fiber_manual_record"
        iconColor: TarvoColors.error
        tooltip: Strings.tr(actionRow.actions.recordingNow ? "stop_recording" : "record", Strings.revision)
        onSelect: actionRow.actions.record()
        onDownPressed: actionRow.downPressed()
    }
    LivePreviewActionButton {
        objectName: "livePreviewSubtitles"
        icon: "subtitles"
        tooltip: Strings.tr("subtitles_title", Strings.revision)
        onSelect: actionRow.actions.showSubtitles()
        onDownPressed: actionRow.downPressed()
    }
    LivePreviewActionButton {
        objectName: "livePreviewMute"
        icon: actionRow.actions.muted ? "volume_off" : "volume_up"
        iconColor: actionRow.actions.muted ? TarvoColors.accent : "white"
        tooltip: actionRow.actions.muted ? Strings.tr("unmute", Strings.revision) : Strings.tr("mute", Strings.revision)
        onSelect: actionRow.actions.toggleMute()
        onDownPressed: actionRow.downPressed()
    }
    LivePreviewActionButton {
        objectName: "livePreviewMore"
        tooltipAtEnd: true
        icon: "more_vert"
        tooltip: Strings.tr("more_options", Strings.revision)
        onSelect: actionRow.actions.moreOptions()
        onDownPressed: actionRow.downPressed()
    }
}
