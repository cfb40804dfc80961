pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV.Player

// The side actions' layers over the player: the casting card while a receiver plays, and the
// channel list and cast sheets while they are open. Each takes the focus when it comes up.
Item {
    id: side
    required property PlayerSideActions actions
    readonly property var castRequest: actions.castRequest

    anchors.fill: parent

    Loader {
        objectName: "castingOverlaySlot"
        anchors.fill: parent
        active: side.actions.casting
        focus: active
        onLoaded: forceActiveFocus()
        sourceComponent: PlayerCastingOverlay {
            actions: side.actions
        }
    }
    Loader {
        objectName: "channelPickerSlot"
        anchors.fill: parent
        active: side.actions.picker !== null
        focus: active
        onLoaded: forceActiveFocus()
        sourceComponent: PlayerChannelPickerSheet {
            picker: side.actions.picker
        }
    }
    Loader {
        objectName: "castSheetSlot"
        anchors.fill: parent
        active: side.actions.castSheetOpen
        focus: active
        onLoaded: forceActiveFocus()
        sourceComponent: CastSheet {
            isLive: side.castRequest.isLive === true
            url: side.castRequest.url
            contentId: side.castRequest.contentId
            startMs: side.castRequest.startMs
            itemTitle: side.castRequest.title
            itemSubtitle: side.castRequest.subtitle
            // The sheet goes once the screen has taken the answer (on the next turn of the event loop).
            onClosed: result => side.actions.castSheetClosed(result)
        }
    }
}
