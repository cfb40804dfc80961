import QtQuick
import TarvoTV
import TarvoTV.Films

// A view-all page: the app bar over one catalogue grid of the whole list. Everything it shows is
// the ViewAllScreenState's; Back and Escape close it through the navigator.
Rectangle {
    id: page
    objectName: "viewAllScreen"

    required property ViewAllScreenState screen

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    // The first tile takes the focus once the grid has laid it out; the back arrow while none.
    function takeFocus() {
        if (!grid.focusFirstTile()) appBar.backButton.forceActiveFocus()
    }
    Timer {
        interval: 0
        running: true
        onTriggered: page.takeFocus()
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.takeFocus()

        ViewAllAppBar {
            id: appBar
            width: parent.width
            heading: page.screen.heading
            playlistName: page.screen.playlistName
        }

        CatalogueGrid {
            id: grid
            objectName: "viewAllGrid"
            anchors.top: appBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            focus: true
            logic: page.screen.grid
        }
    }
}
