import QtQuick
import TarvoTV
import TarvoTV.Home

// The Home tab: the hero carousel, then the belts in the user's order. What is shown and what
// selecting opens is HomeScreenState's; this file lays it out.
FocusScope {
    id: screen

    readonly property alias home: logic

    HomeScreenState { id: logic }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Connections {
        target: logic
        function onSnack(text) { snack.show(text) }
        function onRemovalAsked(title, body) { removal.ask(title, body) }
        function onRestoreFocus(beltId, source) { page.restoreCard(beltId, source) }
    }

    EmptyState {
        objectName: "homeEmpty"
        visible: logic.noRepository
        anchors.fill: parent
        icon: "home"
        title: Strings.tr("nothing_here_yet", Strings.revision)
        message: Strings.tr("add_playlist_home_feed", Strings.revision)
    }

    HomePage {
        id: page
        visible: !logic.noRepository
        anchors.fill: parent
        focus: true
        home: logic
    }

    HomeRemoveDialog {
        id: removal
        anchors.fill: parent
        onConfirmed: logic.confirmRemoval()
        onClosed: page.restoreFocusedCard()
    }

    HomeSnack { id: snack }
}
