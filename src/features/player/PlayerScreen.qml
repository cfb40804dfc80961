import QtQuick
import TarvoTV
import TarvoTV.Player

// The full-screen player, bottom to top: the video, the state overlay (connecting notice,
// pre-roll, error card), the recording badge, the volume badge, the control overlay, the up-next
// card and the in-player guide, with the message line on top. Parts placed by other pieces of the
// screen come in through the `*Slot` components. A tap toggles the controls, a double tap full
// screen; the pointer hides with the controls. Back goes through the screen's back order.
FocusScope {
    id: page
    required property PlayerScreenState screen
    readonly property PlayerControlsState controls: screen.controls

    // The slots of the screen's other layers (none shows nothing).
    property Component guideSlot: null
    property Component liveStripSlot: null

    objectName: "playerScreen"
    focus: true
    RootNavigator.popGuard: function () {
        page.screen.back();
        return false;
    }

    Binding {
        target: page.controls
        property: "routeCovered"
        value: page.RootNavigator.navigator !== null && !page.RootNavigator.isCurrent
    }
    Binding {
        target: page.controls
        property: "liveRowFocused"
        value: overlay.liveRowItem !== null && overlay.liveRowItem.activeFocus
    }
    Connections {
        target: page.controls
        function onFocusPlayPause() { nextFrame.restart() }
        function onFocusSurface() { surface.forceActiveFocus() }
        function onFocusLiveRow() { liveRowFrame.restart() }
    }

    Timer {
        id: nextFrame
        interval: 0
        onTriggered: page.focusPlayPauseIfStill()
    }
    Timer {
        id: liveRowFrame
        interval: 0
        onTriggered: {
            const row = overlay.liveRowItem
            if (page.controls.controlsVisible && row) row.forceActiveFocus()
        }
    }
    // A frame after the controls came up: to the play/pause button, unless the live row or a
    // sheet has taken focus meanwhile.
    function focusPlayPauseIfStill() {
        const button = overlay.playPauseButton
        if (page.controls.mayFocusPlayPause() && button && button.enabled) button.forceActiveFocus()
    }
    // Up or Down from the video surface while the controls show.
    function surfaceToControls() {
        const button = overlay.playPauseButton
        if (!page.controls.surfaceToControls(surface.activeFocus) || !button || !button.enabled || !button.visible)
            return false
        button.forceActiveFocus()
        return true
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    DpadRescue {
        id: rescue
        anchors.fill: parent
        focus: true
        upHandler: function () { return page.surfaceToControls() }
        downHandler: function () { return page.surfaceToControls() }
        onLost: surface.forceActiveFocus()

        // The video surface: it holds every layer, so keys the focused control leaves reach it.
        Item {
            id: surface
            objectName: "playerSurface"
            anchors.fill: parent
            focus: true
            activeFocusOnTab: false
            // The screen's key handler: keys the focused control left alone arrive here before the
            // application's own bindings (focus moves, activate, back). The PC keys count the
            // play/pause button as the surface.
            Keys.onPressed: event => {
                // The up-next card takes the arrows and select while it holds the highlight.
                if (page.screen.upNext.handleKey(event.key, event.isAutoRepeat)) {
                    event.accepted = true
                    return
                }
                const focused = page.Window.activeFocusItem
                const onSurface = focused === surface
                const onPlayPause = overlay.playPauseButton !== null && focused === overlay.playPauseButton
                event.accepted = page.screen.handleKey(event.key, event.modifiers, event.isAutoRepeat, onSurface,
                                                       onPlayPause)
            }

            VideoView {
                id: video
                objectName: "playerVideo"
                anchors.fill: parent
                engine: page.screen.engine
                fit: page.screen.videoFit
            }
            // Taps on the picture and on the empty parts of the overlay.
            Item {
                id: gestureArea
                anchors.fill: parent
                TapHandler {
                    onSingleTapped: page.controls.toggleControls()
                    onDoubleTapped: page.controls.toggleFullscreen()
                }
            }

            // The state overlay: one of these at a time.
            PlayerConnectingOverlay {
                visible: page.screen.stateOverlay === "connecting"
                reconnecting: page.screen.reconnecting
            }
            PlayerCatchupSkip {
                visible: page.screen.stateOverlay === "catchupSkip"
                controls: page.controls
                seconds: Math.floor(video.state.position / 1000)
            }
            PlayerSpinner {
                objectName: "playerSpinner"
                anchors.centerIn: parent
                visible: page.screen.stateOverlay === "spinner"
            }
            // The pre-roll and the up-next card are loaded from their files only when they come
            // up, in the background, so that opening the page stays light (the engine's first open
            // waits for the video view).
            Loader {
                id: preRollLayer
                objectName: "prerollSlot"
                readonly property bool wanted: page.screen.preRoll !== null
                anchors.fill: parent
                asynchronous: true
                onWantedChanged: update()
                Component.onCompleted: update()
                function update() {
                    if (wanted)
                        setSource("PlayerPreRoll.qml", {preRoll: page.screen.preRoll, screen: page.screen, focusHome: page})
                    else
                        source = ""
                }
            }
            FocusScope {
                anchors.fill: parent
                visible: page.screen.hasError
                focus: page.screen.hasError
                // The card takes the focus whenever it comes up, so its first button answers the keys.
                onVisibleChanged: if (visible) forceActiveFocus()
                PlayerErrorCard {
                    focus: true
                    screen: page.screen
                }
            }

            PlayerRecordingBadge {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 62
                anchors.rightMargin: 14
                enabled: false
                visible: page.screen.recording.badgeVisible
                recording: page.screen.recording
            }
            // Centred, 20 % of the height from the top (alignment -0.6).
            PlayerVolumeBadge {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0.2 * (parent.height - height)
                enabled: false
                visible: page.screen.volumeBadgeVisible
                level: page.screen.volumeBadgeLevel
            }

            PlayerControls {
                id: overlay
                screen: page.screen
                positionMs: video.state.position
                engineDurationMs: video.state.duration
                liveStrip: page.liveStripSlot
                // While casting the screen shows only the casting card.
                readonly property bool wanted: page.controls.controlsVisible && !page.screen.sideActions.casting
                opacity: wanted ? 1 : 0
                visible: wanted || opacity > 0
                enabled: wanted
                Behavior on opacity { NumberAnimation { duration: 180 } }
            }

            Loader {
                id: upNextLayer
                objectName: "upNextSlot"
                readonly property bool wanted: page.screen.upNext.visible && !page.screen.hasError
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 20
                anchors.bottomMargin: 96
                asynchronous: true
                onWantedChanged: update()
                function update() {
                    if (wanted)
                        setSource("PlayerUpNextCard.qml", {upNext: page.screen.upNext})
                    else
                        source = ""
                }
            }
            // The guide over the video with its hint bar, while it is open.
            Loader {
                id: guideLayer
                objectName: "guideSlot"
                readonly property bool wanted: page.controls.guideOpen
                anchors.fill: parent
                onWantedChanged: update()
                Component.onCompleted: update()
                function update() {
                    if (!wanted) {
                        sourceComponent = null
                        source = ""
                    } else if (page.guideSlot)
                        sourceComponent = page.guideSlot
                    else
                        setSource("PlayerGuideLayer.qml", {guide: page.screen.guide, tv: page.controls.tvDevice})
                }
            }

            // Recording and reminders from the player: the switch-and-record question.
            Loader {
                objectName: "switchRecordSlot"
                readonly property bool wanted: page.screen.recording.askingSwitch
                anchors.fill: parent
                onWantedChanged: {
                    if (wanted) {
                        setSource("PlayerSwitchRecordDialog.qml", {recording: page.screen.recording})
                    } else {
                        source = ""
                        surface.forceActiveFocus()
                    }
                }
            }

            // Audio and subtitles: the tracks sheet, while it is open; focus goes back to the
            // controls when it closes.
            Loader {
                objectName: "tracksSheetSlot"
                anchors.fill: parent
                readonly property bool wanted: page.screen.tracks.sheetOpen
                onWantedChanged: {
                    if (wanted) {
                        setSource("PlayerAudioSubtitleSheet.qml", {tracks: page.screen.tracks})
                    } else {
                        source = ""
                        if (page.controls.controlsVisible) nextFrame.restart()
                    }
                }
            }

            // Casting and the side actions: the casting card and the channel list and cast sheets.
            PlayerSideLayer {
                actions: page.screen.sideActions
            }

            PlayerSnack {
                text: page.controls.snackText
            }
        }
    }

    // The pointer over the video: hidden with the controls (while the guide is closed); a move
    // shows them or keeps them up. A pointer that merely rests where the page appeared, or
    // hover events the scene sends again without a move, are no movement.
    HoverHandler {
        property point last: Qt.point(-1, -1)
        property bool placed: false
        cursorShape: page.controls.pointerHidden ? Qt.BlankCursor : Qt.ArrowCursor
        onPointChanged: {
            const p = point.position
            if (placed && p.x === last.x && p.y === last.y) return
            last = p
            if (!placed) {
                placed = true
                return
            }
            page.controls.pointerMoved()
        }
    }
}
