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
            title: row ? row.title : "" // qmllint disable type
            posterUrl: row ? row.poster : "" // qmllint disable type
            subtitle: row ? row.subtitle : "" // qmllint disable type
            rating: row ? row.rating : "" // qmllint disable type
            fallbackId: row ? row.fallbackId : "" // qmllint disable type
            playlistId: row ? row.playlistId : "" // qmllint disable type
            shareTitle: row ? row.shareTitle : "" // qmllint disable type
            isSeries: row ? row.series : false // qmllint disable type
            progress: row && row.progress >= 0 ? row.progress : undefined // qmllint disable type
            selectMode: section.tab.selectMode // qmllint disable unqualified
            selected: row ? row.picked : false // qmllint disable type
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
