pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The preview pane: the chosen channel as a 16:9 picture with the inline player on top of its
// placeholder, the covers that say why it does not play, the "LIVE" badge, the channel's name
// and the row of actions; below it the programme on now and the coming schedule. What the
// buttons, the schedule and the dialogs do is in LivePreviewActions.
FocusScope {
    id: pane
    required property LiveScreenState screenState
    // The narrow and portrait layouts show the pane smaller.
    property bool compact: false
    // The pane's height is all it has: the picture narrows (never below its row of buttons) until
    // the channel's name, its guide pill and the programme lines fit under it, so no line runs on
    // under what lies below the pane.
    property bool fitsInfo: false
    readonly property LivePreviewPlayer player: screenState.preview
    readonly property bool chosen: actions.hasChannel
    readonly property bool blocked: player !== null && player.blockerName !== ""
    readonly property Item actionNode: fullScreenButton
    objectName: "livePreviewPane"

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    LivePreviewActions {
        id: actions
        screenState: pane.screenState
        compact: pane.compact
        onSnackRequested: (text, ms) => snack.show(text, ms)
        onScheduleReset: scheduleList.contentY = 0
        onProgrammeDialogRequested: (title, body, remindLabel, recordLabel) => pane.openProgrammeDialog(title, body, remindLabel, recordLabel)
        onLeaveGroupRequested: (title, body, confirmText) => pane.askLeaveGroup(title, body, confirmText)
        onSubtitlesRequested: (tracks) => pane.openSubtitles(tracks)
        onMoreOptionsRequested: pane.openChannelSheet()
    }

    function openChannelSheet() {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveChannelSheetView.qml"), {
            objectName: "liveChannelSheetView", column: actions, row: 0 })
        const sheet = session ? session.view as LiveChannelSheetView : null
        if (sheet) sheet.noticed.connect((text) => snack.show(text, 3000))
    }

    function openProgrammeDialog(title, body, remindLabel, recordLabel) {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveProgrammeDialog.qml"), {
            objectName: "liveProgrammeDialog", title: title, body: body, remindLabel: remindLabel, recordLabel: recordLabel })
        const dialog = session ? session.view as LiveProgrammeDialog : null
        if (!dialog) {
            actions.answerProgramme("")
            return
        }
        dialog.answered.connect((answer) => {
            actions.answerProgramme(answer)
            scheduleBox.forceActiveFocus()
        })
    }
    function askLeaveGroup(title, body, confirmText) {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveConfirmDialog.qml"), {
            objectName: "liveLeaveGroupDialog", title: title, body: body, confirmText: confirmText, confirmFocused: true })
        const dialog = session ? session.view as LiveConfirmDialog : null
        if (!dialog) {
            actions.answerLeaveGroup(false)
            return
        }
        let answered = false
        dialog.answered.connect((yes) => { answered = true; actions.answerLeaveGroup(yes) })
        dialog.closeRequested.connect(() => { if (!answered) actions.answerLeaveGroup(false) })
    }
    function openSubtitles(tracks) {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveSubtitleSheet.qml"), {
            objectName: "liveSubtitleSheet", tracks: tracks })
        const sheet = session ? session.view as LiveSubtitleSheet : null
        if (sheet) sheet.chosen.connect((index) => actions.chooseSubtitle(index))
    }
    // The arrow toward the channel column (Left, or Right when mirrored) hands focus back to it.
    function towardColumn(e) {
        if (e.key !== (Strings.isRightToLeft ? Qt.Key_Right : Qt.Key_Left)) return
        e.accepted = true
        if (!e.isAutoRepeat) actions.restoreChannelFocus()
    }
    function focusInfo() { FocusKit.moveFocusFirst([guidePill, scheduleBox]) }
    function revealCursor() {
        const offset = actions.revealOffset(scheduleList.contentY, Math.max(0, scheduleList.contentHeight - scheduleList.height))
        if (offset >= 0) scheduleList.contentY = offset
    }

    EmptyState {
        objectName: "livePreviewEmpty"
        // Filled, not centred: a centred one takes its width from its own text and breaks the
        // title after every word.
        anchors.fill: parent
        visible: !pane.chosen
        icon: "live_tv"
        title: Strings.tr("select_a_channel", Strings.revision)
    }

    Flickable {
        id: scroller
        objectName: "livePreviewScroll"
        anchors.fill: parent
        visible: pane.chosen
        contentHeight: body.height + 8 + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: 16
            y: 8
            width: scroller.width - 32
            spacing: pane.compact ? 8 : 12

    Rectangle {
        id: picture
        objectName: "livePreviewPicture"
        readonly property real roomHigh: pane.height - body.y - body.spacing - info.height - 16
        width: pane.fitsInfo ? Math.min(parent.width, Math.max(actionRow.width + 2 * TarvoSpacing.sm, roomHigh * 16 / 9))
                             : parent.width
        height: width * 9 / 16
        anchors.horizontalCenter: parent.horizontalCenter
        radius: 8
        clip: true
        color: TarvoColors.bgSecondary

        VideoView {
            objectName: "livePreviewVideo"
            anchors.fill: parent
            visible: pane.player !== null && pane.player.attached
            engine: pane.player ? pane.player.engine : null
            fit: "cover"
        }

        // Over the view while there is no picture (a failed engine leaves its last frame).
        Rectangle {
            objectName: "livePreviewPlaceholder"
            anchors.fill: parent
            color: TarvoColors.bgSecondary
            visible: !pane.player || !pane.player.ready || pane.player.failed
            Column {
                // The paused cover says what the picture would; the name stays in the chip.
                visible: (!pane.player || !pane.player.failed) && !actions.pausedForRecording
                anchors.centerIn: parent
                width: parent.width - 2 * TarvoSpacing.lg
                spacing: TarvoSpacing.sm
                TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "live_tv"; size: 48 }
                StyledText {
                    objectName: "livePreviewName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleMedium
                    text: actions.channelName
                }
            }
        }

        // Turning while the first picture is awaited.
        Rectangle {
            id: spinner
            objectName: "livePreviewSpinner"
            anchors.centerIn: parent
            visible: pane.player !== null && !pane.player.ready && !pane.player.failed && !pane.blocked
            width: 28; height: 28; radius: 14
            color: "transparent"
            border.width: 2.5
            border.color: "white"
            Rectangle { width: 10; height: 10; color: TarvoColors.bgSecondary; anchors.right: parent.right; anchors.top: parent.top }
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible }
        }

        // A recording of this device fills the line: the preview waits for it.
        Rectangle {
            objectName: "livePreviewPausedCover"
            anchors.fill: parent
            visible: actions.pausedForRecording
            color: Qt.rgba(0, 0, 0, 0.72)
            Column {
                anchors.centerIn: parent
                width: parent.width - 2 * TarvoSpacing.lg
                spacing: TarvoSpacing.sm
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 14; height: 14; radius: 7
                    color: TarvoColors.error
                }
                StyledText {
                    objectName: "livePreviewPausedText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodyLarge
                    color: "white"
                    text: actions.pausedText
                }
            }
        }

        // Another device or a recording holds the line.
        Rectangle {
            objectName: "livePreviewLineCard"
            anchors.fill: parent
            visible: pane.blocked
            color: Qt.rgba(0, 0, 0, 0.92)
            Column {
                anchors.centerIn: parent
                width: parent.width - 2 * TarvoSpacing.lg
                spacing: TarvoSpacing.sm
                readonly property bool recording: pane.player !== null && pane.player.blockingRecording !== ""
                TarvoIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: parent.recording ? "fiber_manual_record" : "devices"
                    size: 36
                    color: parent.recording ? TarvoColors.error : "white"
                }
                StyledText {
                    objectName: "livePreviewLineText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodyLarge
                    color: parent.recording ? TarvoColors.error : "white"
                    text: !pane.player ? "" : parent.recording
                          ? pane.player.blockerName + " is recording\n" + pane.player.blockingRecording
                          : pane.player.blockerName + " is watching"
                }
                StyledText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                    text: parent.recording ? Strings.tr("takeover_stops_recording", Strings.revision) : Strings.tr("one_device_at_a_time", Strings.revision)
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: TarvoSpacing.sm
                    visible: parent.recording
                    LiveHeaderButton {
                        objectName: "livePreviewWatchHere"
                        width: 150
                        height: 40
                        iconName: "play_arrow"
                        iconColor: TarvoColors.error
                        label: Strings.tr("watch_here", Strings.revision)
                        onSelect: pane.player.watchHere()
                        // Takes the focus when the card shows it.
                        onVisibleChanged: if (visible) forceActiveFocus()
                    }
                    LiveHeaderButton {
                        objectName: "livePreviewDontWatch"
                        width: 150
                        height: 40
                        iconName: "close"
                        label: Strings.tr("dont_watch", Strings.revision)
                        // The buttons go with the answer: focus stays in the pane.
                        onSelect: {
                            pane.player.dontWatch()
                            fullScreenButton.forceActiveFocus()
                        }
                    }
                }
            }
        }

        // No picture came, or the freeze repair gave up.
        Column {
            objectName: "livePreviewFailure"
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            visible: pane.player !== null && pane.player.failed && !pane.blocked
            TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error_outline"; size: 36; color: TarvoColors.error }
            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                textStyle: TarvoType.bodyMedium
                text: Strings.tr("unable_to_play", Strings.revision)
            }
            LiveHeaderButton {
                objectName: "livePreviewRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: pane.player !== null && pane.player.retryOffered
                width: 140
                height: 40
                iconName: "refresh"
                label: Strings.tr("retry", Strings.revision)
                onSelect: pane.player.retry()
            }
        }

        Rectangle {
            id: liveBadge
            objectName: "livePreviewLiveBadge"
            anchors { left: parent.left; top: parent.top; margins: TarvoSpacing.sm }
            width: liveText.implicitWidth + 12
            height: 22
            radius: 4
            color: TarvoColors.error
            StyledText { id: liveText; anchors.centerIn: parent; textStyle: TarvoType.labelSmall; font.weight: Font.Bold; color: "white"; text: "LIVE" }
        }

        // The channel's name, or a red chip while it records.
        Rectangle {
            objectName: "livePreviewNameChip"
            anchors { right: parent.right; top: parent.top; margins: TarvoSpacing.sm }
            // A long name stops short of the "LIVE" badge on a narrow picture.
            width: actions.recordingNow ? recRow.implicitWidth + 16
                                        : Math.min(chipText.implicitWidth + 16, 260, parent.width - liveBadge.width - 3 * TarvoSpacing.sm)
            height: 26
            radius: 13
            color: actions.recordingNow ? TarvoColors.error : Qt.rgba(0, 0, 0, 0.55)
            StyledText {
                id: chipText
                visible: !actions.recordingNow
                anchors.centerIn: parent
                width: parent.width - 16
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                textStyle: TarvoType.labelSmall
                color: "white"
                text: actions.channelName
            }
            Row {
                id: recRow
                objectName: "livePreviewRecordingChip"
                visible: actions.recordingNow
                anchors.centerIn: parent
                spacing: 6
                Rectangle { width: 8; height: 8; radius: 4; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                StyledText {
                    textStyle: TarvoType.labelSmall
                    font.weight: Font.Bold
                    color: "white"
                    text: Strings.tr("recording", Strings.revision).toUpperCase()
                }
            }
        }

        Row {
            id: actionRow
            objectName: "livePreviewActions"
            anchors { right: parent.right; bottom: parent.bottom; margins: TarvoSpacing.sm }
            spacing: 8
            LivePreviewActionButton {
                id: fullScreenButton
                objectName: "livePreviewAction"
                icon: "fullscreen"
                tooltip: Strings.tr("watch_fullscreen", Strings.revision)
                fill: TarvoColors.accent
                iconColor: TarvoColors.onAccent
                onSelect: actions.openFullScreen()
                onDownPressed: pane.focusInfo()
                Keys.onPressed: (e) => pane.towardColumn(e)
            }
            LivePreviewActionButton {
                objectName: "livePreviewFavourite"
                icon: actions.favourite ? "favorite" : "favorite_border"
                iconColor: actions.favourite ? TarvoColors.accent : "white"
                tooltip: Strings.tr(actions.favourite ? "favourited" : "favourite", Strings.revision)
                hasAction: actions.favouriteEnabled
                onSelect: actions.toggleFavourite()
                onDownPressed: pane.focusInfo()
            }
            LivePreviewActionButton {
                objectName: "livePreviewLeaveGroup"
                visible: actions.leaveGroupShown
                icon: "group_remove"
                tooltip: Strings.tr("remove_from_group", Strings.revision)
                onSelect: actions.leaveGroup()
                onDownPressed: pane.focusInfo()
            }
            LivePreviewActionButton {
                objectName: "livePreviewRecord"
                visible: actions.recordShown
                icon: actions.recordingNow ? "stop" : "fiber_manual_record"
                iconColor: TarvoColors.error
                tooltip: Strings.tr(actions.recordingNow ? "stop_recording" : "record", Strings.revision)
                onSelect: actions.record()
                onDownPressed: pane.focusInfo()
            }
            LivePreviewActionButton {
                objectName: "livePreviewSubtitles"
                icon: "subtitles"
                tooltip: Strings.tr("subtitles_title", Strings.revision)
                onSelect: actions.showSubtitles()
                onDownPressed: pane.focusInfo()
            }
            LivePreviewActionButton {
                objectName: "livePreviewMute"
                icon: actions.muted ? "volume_off" : "volume_up"
                iconColor: actions.muted ? TarvoColors.accent : "white"
                tooltip: actions.muted ? Strings.tr("unmute", Strings.revision) : Strings.tr("mute", Strings.revision)
                onSelect: actions.toggleMute()
                onDownPressed: pane.focusInfo()
            }
            LivePreviewActionButton {
                objectName: "livePreviewMore"
                tooltipAtEnd: true
                icon: "more_vert"
                tooltip: Strings.tr("more_options", Strings.revision)
                onSelect: actions.moreOptions()
                onDownPressed: pane.focusInfo()
            }
        }
    }

    // The programme on now and the coming schedule.
    Column {
        id: info
        objectName: "livePreviewInfo"
        width: parent.width
        spacing: 0

        Row {
            width: parent.width
            spacing: TarvoSpacing.sm
            ScrollingText {
                objectName: "livePreviewInfoName"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - guidePill.width - parent.spacing
                textStyle: pane.compact ? TarvoType.titleLarge : TarvoType.displaySmall
                color: "white"
                text: actions.infoName
            }
            LivePill {
                id: guidePill
                objectName: "livePreviewGuidePill"
                anchors.verticalCenter: parent.verticalCenter
                icon: "calendar_month"
                label: Strings.tr("view_channel_epg", Strings.revision)
                onSelect: actions.openChannelGuide()
                Keys.onPressed: (e) => pane.towardColumn(e)
                Keys.onDownPressed: (e) => { e.accepted = true; FocusKit.moveFocusFirst([scheduleBox]) }
                Keys.onUpPressed: (e) => { e.accepted = FocusKit.moveFocus(fullScreenButton) }
            }
        }

        Item { width: 1; height: pane.compact ? 4 : 8; visible: guideText.visible || nowLine.visible }
        StyledText {
            id: guideText
            objectName: "livePreviewGuideUnavailable"
            visible: actions.guideUnavailable
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 2
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            text: Strings.tr("guide_unavailable", Strings.revision)
        }
        Row {
            id: nowLine
            visible: actions.nowText !== ""
            width: parent.width
            spacing: TarvoSpacing.sm
            StyledText {
                objectName: "livePreviewNow"
                width: parent.width - remaining.implicitWidth - parent.spacing
                wrapMode: Text.Wrap
                maximumLineCount: pane.compact ? 2 : 4
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: TarvoType.bodyLarge
                color: "white"
                text: actions.nowText
            }
            StyledText {
                id: remaining
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                text: actions.remainingText
            }
        }
        Item { width: 1; height: 6; visible: progressBar.visible }
        Rectangle {
            id: progressBar
            visible: actions.nowText !== "" && actions.progress >= 0
            width: parent.width
            height: 3
            radius: 1.5
            color: TarvoColors.bgTertiary
            Rectangle { anchors.left: parent.left; width: parent.width * Math.max(0, actions.progress); height: parent.height; radius: 1.5; color: TarvoColors.accent }
        }

        Item { width: 1; height: pane.compact ? 6 : 8; visible: scheduleBox.visible }
        // A plain item, not a scope: focus resting on a scope counts as held by no control.
        Item {
            id: scheduleBox
            objectName: "livePreviewSchedule"
            visible: actions.scheduleCount > 0
            width: parent.width
            height: actions.rowHeight * actions.visibleRows
            activeFocusOnTab: visible
            onActiveFocusChanged: if (activeFocus) {
                pane.revealCursor()
                FocusKit.reveal(scheduleBox)
            }
            Keys.onPressed: (e) => {
                // Left means toward the channel column, which is on the right when mirrored.
                const mirrored = Strings.isRightToLeft
                const key = !mirrored ? e.key : e.key === Qt.Key_Left ? Qt.Key_Right : e.key === Qt.Key_Right ? Qt.Key_Left : e.key
                const result = actions.scheduleKey(key, e.isAutoRepeat)
                if (result === LivePreviewActions.NotHandled) return
                e.accepted = true
                if (result === LivePreviewActions.ToPill) guidePill.forceActiveFocus()
                else pane.revealCursor()
            }
            ListView {
                id: scheduleList
                anchors.fill: parent
                clip: true
                interactive: false
                model: actions.schedule
                delegate: Rectangle {
                    id: scheduleRow
                    required property int index
                    required property string time
                    required property string title
                    width: scheduleList.width
                    height: actions.rowHeight
                    radius: 4
                    color: scheduleBox.activeFocus && scheduleRow.index === actions.cursor ? TarvoColors.bgTertiary : "transparent"
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 4
                        spacing: 8
                        StyledText {
                            width: 58
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.accent
                            text: scheduleRow.time
                        }
                        StyledText {
                            width: parent.width - 58 - 8 - 4
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodySmall
                            color: "white"
                            text: scheduleRow.title
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            scheduleBox.forceActiveFocus()
                            actions.clickRow(scheduleRow.index)
                        }
                    }
                }
            }
        }
    }
        }
    }

    LiveSnack {
        id: snack
        objectName: "livePreviewMessage"
    }
}
