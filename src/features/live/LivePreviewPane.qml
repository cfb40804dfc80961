pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The preview pane: the chosen channel as a 16:9 picture (LivePreviewPicture) with the row of
// actions over it (LivePreviewActionRow); below it the programme on now and the coming schedule
// (LivePreviewInfo). The pane narrows the picture to fit, moves the focus between the parts and
// opens the dialogs. What the buttons, the schedule and the dialogs do is in LivePreviewActions.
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
    readonly property bool chosen: previewActions.hasChannel
    readonly property bool blocked: picture.blocked
    readonly property Item actionNode: actionRow.firstButton
    objectName: "livePreviewPane"

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    LivePreviewActions {
        id: previewActions
        screenState: pane.screenState
        compact: pane.compact
        onSnackRequested: (text, ms) => snack.show(text, ms)
        onScheduleReset: info.resetSchedule()
        onProgrammeDialogRequested: (title, body, remindLabel, recordLabel) => pane.openProgrammeDialog(title, body, remindLabel, recordLabel)
        onLeaveGroupRequested: (title, body, confirmText) => pane.askLeaveGroup(title, body, confirmText)
        onSubtitlesRequested: (tracks) => pane.openSubtitles(tracks)
        onMoreOptionsRequested: pane.openChannelSheet()
    }

    function openChannelSheet() {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveChannelSheetView.qml"), {
            objectName: "liveChannelSheetView", column: previewActions, row: 0 })
        const sheet = session ? session.view as LiveChannelSheetView : null
        if (sheet) sheet.noticed.connect((text) => snack.show(text, 3000))
    }

    function openProgrammeDialog(title, body, remindLabel, recordLabel) {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveProgrammeDialog.qml"), {
            objectName: "liveProgrammeDialog", title: title, body: body, remindLabel: remindLabel, recordLabel: recordLabel })
        const dialog = session ? session.view as LiveProgrammeDialog : null
        if (!dialog) {
            previewActions.answerProgramme("")
            return
        }
        dialog.answered.connect((answer) => {
            previewActions.answerProgramme(answer)
            info.focusSchedule()
        })
    }
    function askLeaveGroup(title, body, confirmText) {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveConfirmDialog.qml"), {
            objectName: "liveLeaveGroupDialog", title: title, body: body, confirmText: confirmText, confirmFocused: true })
        const dialog = session ? session.view as LiveConfirmDialog : null
        if (!dialog) {
            previewActions.answerLeaveGroup(false)
            return
        }
        let answered = false
        dialog.answered.connect((yes) => { answered = true; previewActions.answerLeaveGroup(yes) })
        dialog.closeRequested.connect(() => { if (!answered) previewActions.answerLeaveGroup(false) })
    }
    function openSubtitles(tracks) {
        const session = TvKeyboard.openView(pane, Qt.resolvedUrl("LiveSubtitleSheet.qml"), {
            objectName: "liveSubtitleSheet", tracks: tracks })
        const sheet = session ? session.view as LiveSubtitleSheet : null
        if (sheet) sheet.chosen.connect((index) => previewActions.chooseSubtitle(index))
    }
    // The arrow toward the channel column (Left, or Right when mirrored) hands focus back to it.
    function towardColumn(e) {
        if (e.key !== (Strings.isRightToLeft ? Qt.Key_Right : Qt.Key_Left)) return
        e.accepted = true
        if (!e.isAutoRepeat) previewActions.restoreChannelFocus()
    }
    function focusInfo() { info.focusFirst() }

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

            LivePreviewPicture {
                id: picture
                readonly property real roomHigh: pane.height - body.y - body.spacing - info.height - 16
                width: pane.fitsInfo ? Math.min(parent.width, Math.max(actionRow.width + 2 * TarvoSpacing.sm, roomHigh * 16 / 9))
                                     : parent.width
                height: width * 9 / 16
                anchors.horizontalCenter: parent.horizontalCenter
                actions: previewActions
                player: pane.player
                onWatchDeclined: actionRow.firstButton.forceActiveFocus()

                LivePreviewActionRow {
                    id: actionRow
                    anchors { right: parent.right; bottom: parent.bottom; margins: TarvoSpacing.sm }
                    actions: previewActions
                    onDownPressed: pane.focusInfo()
                    onFirstButtonKey: (e) => pane.towardColumn(e)
                }
            }

            LivePreviewInfo {
                id: info
                width: parent.width
                actions: previewActions
                compact: pane.compact
                upTarget: actionRow.firstButton
                onPillKey: (e) => pane.towardColumn(e)
            }
        }
    }

    LiveSnack {
        id: snack
        objectName: "livePreviewMessage"
    }
}
