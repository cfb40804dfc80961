import QtQuick
import TarvoTV
import TarvoTV.Films

// Continue watching or recently watched: the header pill that switches between them (with the
// select pill), the heading of recently watched, the grid and, in select mode, the select bar.
FocusScope {
    id: section

    required property VodTabState tab
    readonly property bool recent: tab.section === VodTabState.RecentlyWatched

    function toPoster() { return section.tab.focusFirstPoster() }
    function toChip() { section.tab.focusChip(VodTabState.ContinueWatching) }

    Column {
        id: header
        x: 16
        y: 8
        width: parent.width - 32
        spacing: 8
        RecentlyWatchedButton {
            id: recentButton
            objectName: "vodRecentButton"
            showingRecent: section.recent
            Component.onCompleted: { recentButton.onDown = section.toPoster; recentButton.onUp = section.toChip }
            onTriggered: section.tab.toggleRecent()
            VodSelectPill {
                id: pill1
                visible: !section.recent && section.tab.showSelectPill
                tab: section.tab
                Component.onCompleted: { pill1.onDown = section.toPoster; pill1.onUp = section.toChip }
            }
        }
        RecentlyWatchedHeading { visible: section.recent }
        VodSelectPill {
            id: pill2
            visible: section.recent && section.tab.showSelectPill
            tab: section.tab
            Component.onCompleted: { pill2.onDown = section.toPoster; pill2.onUp = section.toChip }
        }
    }
    VodFocusNode { tab: section.tab; label: section.tab.label("RecentBtn"); target: recentButton.focusNode }

    VodSectionGrid {
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.bottom: bar.visible ? bar.top : parent.bottom
        width: parent.width
        focus: true
        tab: section.tab
        leaveTopTo: section.tab.series ? section.tab.label("RecentBtn") : ""
    }

    PosterSelectBar {
        id: bar
        objectName: "vodSelectBar"
        visible: section.tab.showSelectBar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        x: 16
        width: parent.width - 32
        selectedCount: section.tab.pickedCount
        busy: section.tab.busy
        removeLabel: "select_remove"
        removeAction: () => section.tab.removeAll()
        favouriteAction: () => section.tab.addAllToFavourites()
        myListAction: () => section.tab.addAllToMyList()
        doneAction: () => section.tab.exitSelect()
    }
}
