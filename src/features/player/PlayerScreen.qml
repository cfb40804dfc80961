import QtQuick
import TarvoTV
import TarvoTV.Player

// The full-screen player: the video, and over it the error card, the connecting overlay or the
// pre-roll, and the up-next card. Back asks the screen to leave, which saves the position before
// the route closes.
FocusScope {
    id: page
    required property PlayerScreenState screen

    objectName: "playerScreen"
    focus: true
    RootNavigator.popGuard: function () {
        page.screen.exit();
        return false;
    }
    // The up-next card takes the arrows and select while it holds the highlight.
    Keys.onPressed: (event) => {
        if (page.screen.upNext.handleKey(event.key, event.isAutoRepeat))
            event.accepted = true;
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
    // The pre-roll and the up-next card are loaded from their files only when they come up, in
    // the background, so that opening the page stays as light as it was.
    Loader {
        id: preRollLayer
        readonly property bool wanted: page.screen.preRoll !== null
        anchors.fill: parent
        asynchronous: true
        onWantedChanged: update()
        Component.onCompleted: update()
        function update() {
            if (wanted)
                setSource("PlayerPreRoll.qml", {preRoll: page.screen.preRoll, screen: page.screen, focusHome: page});
            else
                source = "";
        }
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
    Loader {
        id: upNextLayer
        readonly property bool wanted: page.screen.upNext.visible && !page.screen.hasError
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 20
        anchors.bottomMargin: 96
        asynchronous: true
        onWantedChanged: update()
        function update() {
            if (wanted)
                setSource("PlayerUpNextCard.qml", {upNext: page.screen.upNext});
            else
                source = "";
        }
    }
}
