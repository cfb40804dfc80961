import QtQuick
import TarvoTV
import TarvoTV.Player

// The full-screen player: the video, and over it the error card or the connecting overlay.
// Back asks the screen to leave, which saves the position before the route closes.
FocusScope {
    id: page
    required property PlayerScreenState screen

    objectName: "playerScreen"
    focus: true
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
        fit: "contain"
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
