import QtQuick
import TarvoTV
import TarvoTV.Audio

// The audio player page of a station, a podcast episode or an audiobook: the picture, the names,
// the progress (files), the play button and, when it does not play, the message with "Try again".
// Behaviour lives in AudioPlayerState (its own player: the sound stops when the page goes).
Item {
    id: page
    objectName: "audioPlayerScreen"

    required property AudioPlayerState player
    readonly property bool isRadio: player.look === "radio"
    readonly property bool isBook: player.look === "audiobook"

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    NowPlayingScope { title: page.player.nowPlayingLabel }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: page.player.gradientTop }
            GradientStop { position: 1.0; color: page.player.gradientBottom }
        }
    }

    function seat() {
        if (page.player.failed) again.forceActiveFocus()
        else playButton.forceActiveFocus()
    }
    Timer { interval: 0; running: true; onTriggered: page.seat() }
    Connections {
        target: page.player
        function onChanged() {
            // The button that goes away hands the focus to the one that comes.
            if (page.player.failed && !again.activeFocus && !nav.activeFocus) Later.call(page.seat)
        }
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.seat()

        DetailBackButton {
            objectName: "audioBack"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 16
        }

        Column {
            id: column
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 640)
            spacing: 0

            Rectangle {
                objectName: "audioArt"
                anchors.horizontalCenter: parent.horizontalCenter
                width: page.isBook ? 140 : (page.isRadio ? 180 : 200)
                height: width
                radius: 8
                clip: true
                color: TarvoColors.bgSecondary
                Artwork {
                    anchors.fill: parent
                    visible: !page.isBook
                    url: page.player.artUrl
                    icon: page.isRadio ? "radio" : "mic_none"
                    decodeWidth: 480
                }
                TarvoIcon {
                    visible: page.isBook
                    anchors.centerIn: parent
                    name: "book"
                    size: 64
                    color: TarvoColors.textSecondary
                }
            }
            Item { width: 1; height: 24 }
            StyledText {
                objectName: "audioTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.player.title
                textStyle: TarvoType.displaySmall
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: page.isRadio ? 2 : 3
                elide: Text.ElideRight
            }
            Item { width: 1; height: 4; visible: page.player.subtitle !== "" }
            StyledText {
                objectName: "audioSubtitle"
                visible: page.player.subtitle !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.player.subtitle
                textStyle: TarvoType.bodyLarge
                color: TarvoColors.textTertiary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { width: 1; height: 32 }

            // The progress of a file: a bar (a book's is a seek bar) with the times under it.
            Item {
                id: progress
                objectName: "audioProgress"
                visible: !page.isRadio && (page.isBook || !page.player.failed)
                width: parent.width
                height: 40
                // Time runs left to right in every language, as the buttons under it do.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                readonly property bool known: page.player.durationMs >= 1
                // While the bar is dragged it shows where it is held; the seek comes when it is let go.
                property real dragMs: -1
                readonly property real shownMs: dragMs >= 0 ? dragMs : page.player.positionMs
                readonly property real fraction: known ? Math.max(0, Math.min(1, shownMs / page.player.durationMs)) : 0
                function msAt(x) { return page.player.durationMs * Math.max(0, Math.min(1, x / track.width)) }
                Rectangle {
                    id: track
                    width: parent.width
                    height: 4
                    radius: 4
                    color: TarvoColors.bgTertiary
                    Rectangle {
                        height: parent.height
                        radius: 4
                        color: TarvoColors.accent
                        width: progress.known ? parent.width * progress.fraction : parent.width * 0.25
                        // Without a length the bar only says that it waits.
                        SequentialAnimation on x {
                            running: !progress.known && progress.visible
                            loops: Animation.Infinite
                            NumberAnimation { from: 0; to: track.width * 0.75; duration: 1200 }
                            NumberAnimation { from: track.width * 0.75; to: 0; duration: 1200 }
                        }
                    }
                    Rectangle {
                        visible: page.isBook
                        width: 14
                        height: 14
                        radius: 7
                        y: -5
                        x: track.width * progress.fraction - 7
                        color: TarvoColors.accent
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -10
                        enabled: page.isBook && progress.known
                        onPressed: (mouse) => progress.dragMs = progress.msAt(mouse.x)
                        onPositionChanged: (mouse) => { if (pressed) progress.dragMs = progress.msAt(mouse.x) }
                        onReleased: { page.player.seekTo(progress.dragMs); progress.dragMs = -1 }
                        onCanceled: progress.dragMs = -1
                    }
                }
                StyledText {
                    objectName: "audioPosition"
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    y: 14
                    text: progress.dragMs >= 0 ? page.player.clockText(progress.dragMs) : page.player.positionText
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textTertiary
                }
                StyledText {
                    objectName: "audioDuration"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    y: 14
                    text: page.player.durationText
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textTertiary
                }
            }

            Row {
                id: controls
                visible: page.isBook || !page.player.failed
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                LayoutMirroring.enabled: false
                AudioRoundButton {
                    objectName: "audioBack30"
                    visible: page.isBook
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "replay_30"
                    label: "-30"
                    onSelect: page.player.seekBy(-30)
                }
                AudioRoundButton {
                    id: playButton
                    objectName: "audioPlayPause"
                    anchors.verticalCenter: parent.verticalCenter
                    main: true
                    icon: page.player.playing ? "pause" : "play_arrow"
                    label: page.player.playing ? Strings.tr("pause", Strings.revision) : Strings.tr("play", Strings.revision)
                    onSelect: page.player.togglePlay()
                }
                AudioRoundButton {
                    objectName: "audioForward30"
                    visible: page.isBook
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "forward_30"
                    label: "+30"
                    onSelect: page.player.seekBy(30)
                }
            }
            Item { width: 1; height: 12 }
            StyledText {
                objectName: "audioConnecting"
                visible: !page.player.failed
                anchors.horizontalCenter: parent.horizontalCenter
                height: 20
                text: page.player.connecting ? Strings.tr("connecting", Strings.revision) : ""
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
            }
            Column {
                visible: page.player.failed
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                StyledText {
                    objectName: "audioNotPlaying"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Strings.tr(page.player.failureKey, Strings.revision)
                    textStyle: TarvoType.bodyLarge
                    color: TarvoColors.textSecondary
                }
                AudioPill {
                    id: again
                    objectName: "audioTryAgain"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: Strings.tr("try_again", Strings.revision)
                    onSelect: { page.player.retry(); Later.call(page.seat) }
                }
            }
            Item { width: 1; height: 8; visible: page.isBook }
            Row {
                id: nav
                visible: page.isBook
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                AudioNavButton {
                    objectName: "audioPrevious"
                    enabled: page.player.hasPrevious
                    icon: "skip_previous"
                    label: Strings.tr("audiobooks_previous", Strings.revision)
                    onSelect: page.player.previous()
                }
                AudioNavButton {
                    objectName: "audioNext"
                    enabled: page.player.hasNext
                    icon: "skip_next"
                    label: Strings.tr("audiobooks_next", Strings.revision)
                    onSelect: page.player.next()
                }
            }
        }
    }
}
