pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The preview's 16:9 picture: the inline player over its placeholder, the spinner while the first
// picture is awaited, the covers that say why it does not play (a recording of this device, the
// line held elsewhere, no picture), the "LIVE" badge and the channel's name chip. The pane lays
// the row of actions over it.
Rectangle {
    id: picture
    objectName: "livePreviewPicture"
    required property LivePreviewActions actions
    // Null until the screen has its preview player.
    required property LivePreviewPlayer player
    readonly property bool blocked: picture.player !== null && picture.player.blockerName !== ""
    // The line card's buttons went with the answer: the focus goes back to the actions.
    signal watchDeclined()

    radius: 8
    clip: true
    color: TarvoColors.bgSecondary

    VideoView {
        objectName: "livePreviewVideo"
        anchors.fill: parent
        visible: picture.player !== null && picture.player.attached
        engine: picture.player ? picture.player.engine : null
        fit: "cover"
    }

    // Over the view while there is no picture (a failed engine leaves its last frame).
    Rectangle {
        objectName: "livePreviewPlaceholder"
        anchors.fill: parent
        color: TarvoColors.bgSecondary
        visible: !picture.player || !picture.player.ready || picture.player.failed
        Column {
            // The paused cover says what the picture would; the name stays in the chip.
            visible: (!picture.player || !picture.player.failed) && !picture.actions.pausedForRecording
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
                text: picture.actions.channelName
            }
        }
    }

    // Turning while the first picture is awaited.
    Rectangle {
        id: spinner
        objectName: "livePreviewSpinner"
        anchors.centerIn: parent
        visible: picture.player !== null && !picture.player.ready && !picture.player.failed && !picture.blocked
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
        visible: picture.actions.pausedForRecording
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
                text: picture.actions.pausedText
            }
        }
    }

    // Another device or a recording holds the line.
    Rectangle {
        objectName: "livePreviewLineCard"
        anchors.fill: parent
        visible: picture.blocked
        color: Qt.rgba(0, 0, 0, 0.92)
        Column {
            anchors.centerIn: parent
            width: parent.width - 2 * TarvoSpacing.lg
            spacing: TarvoSpacing.sm
            readonly property bool recording: picture.player !== null && picture.player.blockingRecording !== ""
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
                text: !picture.player ? "" : parent.recording
                      ? Strings.fill(Strings.tr("preview_line_recording", Strings.revision), "%s", picture.player.blockerName)
                        + "\n" + picture.player.blockingRecording
                      : Strings.fill(Strings.tr("preview_line_watching", Strings.revision), "%s", picture.player.blockerName)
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
                    onSelect: picture.player.watchHere()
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
                        picture.player.dontWatch()
                        picture.watchDeclined()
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
        visible: picture.player !== null && picture.player.failed && !picture.blocked
        TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error_outline"; size: 36; color: TarvoColors.error }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.bodyMedium
            text: Strings.tr("unable_to_play", Strings.revision)
        }
        LiveHeaderButton {
            objectName: "livePreviewRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: picture.player !== null && picture.player.retryOffered
            width: 140
            height: 40
            iconName: "refresh"
            label: Strings.tr("retry", Strings.revision)
            onSelect: picture.player.retry()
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
        StyledText { id: liveText; anchors.centerIn: parent; textStyle: TarvoType.labelSmall; font.weight: Font.Bold; color: "white"; text: Strings.tr("live_badge", Strings.revision) }
    }

    // The channel's name, or a red chip while it records.
    Rectangle {
        objectName: "livePreviewNameChip"
        anchors { right: parent.right; top: parent.top; margins: TarvoSpacing.sm }
        // A long name stops short of the "LIVE" badge on a narrow picture.
        width: picture.actions.recordingNow ? recRow.implicitWidth + 16
                                    : Math.min(chipText.implicitWidth + 16, 260, parent.width - liveBadge.width - 3 * TarvoSpacing.sm)
        height: 26
        radius: 13
        color: picture.actions.recordingNow ? TarvoColors.error : Qt.rgba(0, 0, 0, 0.55)
        StyledText {
            id: chipText
            visible: !picture.actions.recordingNow
            anchors.centerIn: parent
            width: parent.width - 16
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            textStyle: TarvoType.labelSmall
            color: "white"
            text: picture.actions.channelName
        }
        Row {
            id: recRow
            objectName: "livePreviewRecordingChip"
            visible: picture.actions.recordingNow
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

}
