import QtQuick
import TarvoTV
import TarvoTV.Player

// The full-screen player: the video, and over it the error card or the connecting overlay.
// Back asks the screen to leave, which saves the position before the route closes.
FocusScope {
    id: page
    required property PlayerScreenState screen

    // The bottom bar's play/pause button, once there is one: the PC keys count it as the surface.
    property Item playPauseItem: null

    objectName: "playerScreen"
    focus: true
    // The screen's key handler: keys the focused control left alone arrive here before the
    // application's own bindings (focus moves, activate, back).
    Keys.onPressed: event => {
        const surface = page.Window.activeFocusItem === page;
        const playPause = page.playPauseItem !== null && page.Window.activeFocusItem === page.playPauseItem;
        event.accepted = page.screen.handleKey(event.key, event.modifiers, event.isAutoRepeat, surface, playPause);
    }
    RootNavigator.popGuard: function () {
        page.screen.exit();
        return false;
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    VideoView {
        id: video
        objectName: "playerVideo"
        anchors.fill: parent
        engine: page.screen.engine
        fit: page.screen.videoFit
    }
    PlayerVolumeBadge {
        visible: page.screen.volumeBadgeVisible
        level: page.screen.volumeBadgeLevel
        anchors.horizontalCenter: parent.horizontalCenter
        // A fifth of the free height from the top.
        y: (page.height - height) * 0.2
    }
    PlayerConnectingOverlay {
        visible: page.screen.connecting
        reconnecting: page.screen.reconnecting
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
}
