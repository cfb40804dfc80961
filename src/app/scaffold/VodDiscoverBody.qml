import QtQuick
import TarvoTV.Films
import TarvoTV.Discover

// The Discover section of the Movies or Series tab: the discover view, whose first mood chip is
// where Down from the tab's section chips lands.
DiscoverView {
    id: body

    // Set by the tab once the section is loaded.
    property VodTabState tab: null

    property VodTabState attachedTab: null
    property Item attachedChip: null
    function attachChip() {
        if (body.attachedTab && body.attachedChip)
            body.attachedTab.detachNode(body.attachedTab.label("DiscoverChip"), body.attachedChip)
        body.attachedTab = body.tab
        body.attachedChip = body.firstChip
        if (body.tab && body.firstChip) body.tab.attachNode(body.tab.label("DiscoverChip"), body.firstChip, "")
    }
    onTabChanged: attachChip()
    onFirstChipChanged: attachChip()
    Component.onDestruction: {
        if (body.attachedTab && body.attachedChip)
            body.attachedTab.detachNode(body.attachedTab.label("DiscoverChip"), body.attachedChip)
    }
}
