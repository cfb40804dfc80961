import QtQuick
import TarvoTV.Player

// The side actions' layers over the player: the casting card while a receiver plays, and the
// channel list and cast sheets while they are open. Each takes the focus when it comes up.
Item {
    id: side
    required property PlayerSideActions actions

    anchors.fill: parent

    Loader {
        objectName: "castingOverlaySlot"
        readonly property bool wanted: side.actions.casting
        anchors.fill: parent
        focus: wanted
        onWantedChanged: wanted ? setSource("PlayerCastingOverlay.qml", {actions: side.actions}) : source = ""
        onLoaded: forceActiveFocus()
    }
    Loader {
        objectName: "channelPickerSlot"
        readonly property bool wanted: side.actions.picker !== null
        anchors.fill: parent
        focus: wanted
        onWantedChanged: wanted ? setSource("PlayerChannelPickerSheet.qml", {picker: side.actions.picker}) : source = ""
        onLoaded: forceActiveFocus()
    }
    Loader {
        objectName: "castSheetSlot"
        readonly property bool wanted: side.actions.castSheetOpen
        anchors.fill: parent
        focus: wanted
        onWantedChanged: wanted ? setSource("PlayerCastSheetHost.qml", {actions: side.actions}) : source = ""
        onLoaded: forceActiveFocus()
    }
}
