import QtQuick
import TarvoTV
import TarvoTV.Live

// The preview pane: the chosen channel as a 16:9 picture with the inline player on top of its
// placeholder, the covers that say why it does not play, the "LIVE" badge and the channel's name.
Item {
    id: pane
    required property LiveScreenState screenState
    readonly property LivePreviewPlayer player: screenState.preview
    readonly property bool chosen: screenState.previewName !== ""
    readonly property bool blocked: player !== null && player.blockerName !== ""
    objectName: "livePreviewPane"

    EmptyState { // qmllint disable type
        objectName: "livePreviewEmpty"
        anchors.centerIn: parent
        visible: !pane.chosen
        icon: "live_tv"
        title: Strings.tr("select_a_channel") // qmllint disable type
    }

    Rectangle {
        id: picture
        objectName: "livePreviewPicture"
        visible: pane.chosen
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 16; rightMargin: 16; topMargin: 8 }
        height: width * 9 / 16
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
                visible: !pane.player || !pane.player.failed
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
                    text: pane.screenState.previewName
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
                    text: parent.recording ? "Watch here and the recording will stop" : "Only one device at a time"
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
                        label: "Watch here"
                        onSelect: pane.player.watchHere()
                        // Takes the focus when the card shows it.
                        onVisibleChanged: if (visible) forceActiveFocus()
                    }
                    LiveHeaderButton {
                        objectName: "livePreviewDontWatch"
                        width: 150
                        height: 40
                        iconName: "close"
                        label: "Don't watch"
                        onSelect: pane.player.dontWatch()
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
                text: Strings.tr("unable_to_play") // qmllint disable type
            }
            LiveHeaderButton {
                objectName: "livePreviewRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: pane.player !== null && pane.player.retryOffered
                width: 140
                height: 40
                iconName: "refresh"
                label: Strings.tr("retry") // qmllint disable type
                onSelect: pane.player.retry()
            }
        }

        Rectangle {
            objectName: "livePreviewLiveBadge"
            anchors { left: parent.left; top: parent.top; margins: TarvoSpacing.sm }
            width: liveText.implicitWidth + 12
            height: 22
            radius: 4
            color: TarvoColors.error
            StyledText { id: liveText; anchors.centerIn: parent; textStyle: TarvoType.labelSmall; font.weight: Font.Bold; color: "white"; text: "LIVE" }
        }

        Rectangle {
            objectName: "livePreviewNameChip"
            anchors { right: parent.right; top: parent.top; margins: TarvoSpacing.sm }
            width: Math.min(chipText.implicitWidth + 16, 260)
            height: 26
            radius: 13
            color: Qt.rgba(0, 0, 0, 0.55)
            StyledText {
                id: chipText
                anchors.centerIn: parent
                width: parent.width - 16
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                textStyle: TarvoType.labelSmall
                color: "white"
                text: pane.screenState.previewName
            }
        }
    }
}
