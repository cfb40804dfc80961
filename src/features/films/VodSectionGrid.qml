import QtQuick
import TarvoTV
import TarvoTV.Films

// The poster grid of a section (the tab's tiles), or its empty panel when the list is empty and
// not loading. Up from the top row goes to `leaveTopTo` when attached, else to the section's
// chip. Unbound on purpose: the kit's grid builds the tile component in its own context.
Item {
    id: section

    required property VodTabState tab
    property string leaveTopTo: ""

    readonly property bool showGrid: tab.sectionLoading || tab.tileCount > 0

    PosterGrid {
        id: grid
        objectName: "vodSectionGrid"
        anchors.fill: parent
        visible: section.showGrid
        focus: true
        model: section.tab.tiles
        upFromTop: () => section.tab.leaveGridTop(section.leaveTopTo)
        itemDelegate: PosterCard {
            id: card
            property int index: -1
            property var row: null
            objectName: "vodTile" + index
            title: row ? row.title : ""
            posterUrl: row ? row.poster : ""
            subtitle: row ? row.subtitle : ""
            rating: row ? row.rating : ""
            fallbackId: row ? row.fallbackId : ""
            playlistId: row ? row.playlistId : ""
            shareTitle: row ? row.shareTitle : ""
            isSeries: row ? row.series : false
            progress: row && row.progress >= 0 ? row.progress : undefined
            selectMode: section.tab.selectMode // qmllint disable unqualified
            selected: row ? row.picked : false
            onSelect: section.tab.openTile(card.index) // qmllint disable unqualified
        }
    }
    VodFocusNode {
        tab: section.tab
        label: "poster"
        target: section.showGrid ? grid : null
        method: "focusFirst"
    }

    EmptyState {
        objectName: "vodSectionEmpty"
        anchors.fill: parent
        visible: !section.showGrid
        icon: "movie"
        title: section.tab.emptyTitle
        message: section.tab.emptyMessage
    }
}
