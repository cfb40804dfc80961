import QtQuick
import TarvoTV

// The background of a live slide whose inline preview runs: the placeholder until the player has
// shown its first picture, then the channel itself. Without a player (the address is still being
// resolved, the preview is suspended or Home is covered) the placeholder stays.
Item {
    id: root
    objectName: "liveHeroBackground"
    property LivePreviewPlayer player: null
    property var colours: []
    readonly property bool showsPicture: player !== null && player.attached && player.ready

    VideoView {
        objectName: "liveHeroVideo"
        anchors.fill: parent
        visible: root.player !== null && root.player.attached
        engine: root.player ? root.player.engine : null
        fit: "cover"
    }
    LiveHeroPlaceholder {
        anchors.fill: parent
        visible: !root.showsPicture
        colours: root.colours
    }
}
