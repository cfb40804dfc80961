import QtQuick
import TarvoTV.Player

// The cast sheet opened by the player for its item; its close goes back to the side actions.
CastSheet {
    id: host
    required property PlayerSideActions actions
    readonly property var request: actions.castRequest

    isLive: request.isLive === true
    url: request.url
    contentId: request.contentId
    startMs: request.startMs
    itemTitle: request.title
    itemSubtitle: request.subtitle
    // The sheet goes once the screen has taken the answer (on the next turn of the event loop).
    onClosed: result => host.actions.castSheetClosed(result)
    Component.onCompleted: host.actions.attachCastSheet(host.state)
}
