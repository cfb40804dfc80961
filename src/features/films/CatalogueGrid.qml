pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// The catalogue's poster grid of films or series: the filter bar, the search box and the body
// (placeholder grid, expired-playlist panel, empty state or the paged grid). What it shows and
// every rule is the CatalogueGridState's; this file lays it out and reports keys and scrolling.
FocusScope {
    id: root

    required property CatalogueGridState state
    // The playlist picker pill (the playlists feature's PlaylistSelector bound to the VOD scope)
    // and the expired-playlist panel; both come from the caller.
    property Component playlistSelector: null
    property Component expiredPanel: null

    readonly property Item searchBox: search.item as Item
    readonly property Item sortButton: bar.sortButton
    readonly property Item categorySelector: bar.categorySelector
    readonly property Item playlistPicker: bar.playlistPicker
    readonly property PosterGrid posterGrid: body.item as PosterGrid

    // Gives focus to the first tile; true when it took it.
    function focusFirstTile() {
        const g = root.posterGrid
        return g ? FocusKit.moveFocus(g.tileAt(0)) : false
    }

    Connections {
        target: root.state
        function onScrollToTop(animated) {
            const g = root.posterGrid
            if (!g) return
            const v = g.view
            const top = v.originY - v.topMargin
            if (animated) {
                scrollAnim.target = v
                scrollAnim.from = v.contentY
                scrollAnim.to = top
                scrollAnim.restart()
            } else {
                scrollAnim.stop()
                v.contentY = top
            }
        }
    }
    NumberAnimation {
        id: scrollAnim
        property: "contentY"
        duration: 320
        easing.type: Easing.OutCubic
    }

    CatalogueFilterBar {
        id: bar
        objectName: "catalogueFilterBar"
        width: parent.width
        state: root.state
        playlistSelector: root.playlistSelector
        onJumpToTopRequested: {
            const g = root.posterGrid
            root.state.jumpToTop(g ? g.view.contentY - g.view.originY + g.view.topMargin : 0)
        }
    }

    Loader {
        id: search
        objectName: "catalogueSearch"
        anchors.top: bar.bottom
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        height: 44
        sourceComponent: root.state.tvDevice ? tvSearch : desktopSearch
    }
    Component {
        id: tvSearch
        TvSearchField {
            objectName: "catalogueTvSearch"
            controller: root.state.searchText
            hint: root.state.searchHint
            downHandler: () => root.focusFirstTile()
        }
    }
    Component {
        id: desktopSearch
        CatalogueSearchBox {
            state: root.state
            downHandler: () => root.focusFirstTile()
        }
    }

    Loader {
        id: body
        objectName: "catalogueBody"
        anchors.top: search.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: root.state.body === "skeleton" ? skeleton
                       : root.state.body === "expired" ? root.expiredPanel
                       : root.state.body === "empty" ? empty : grid
    }

    Component {
        id: skeleton
        CatalogueGridSkeleton { objectName: "catalogueSkeleton" }
    }
    Component {
        id: empty
        EmptyState {
            objectName: "catalogueEmpty"
            icon: root.state.emptyStateIcon
            title: root.state.emptyStateTitle
            message: root.state.emptyStateMessage
        }
    }
    Component {
        id: grid
        PosterGrid {
            id: posters
            objectName: "catalogueGrid"
            model: root.state.tiles
            upFromTop: () => {
                if (!root.state.hasUpFromTop) return false
                root.state.upFromTop()
                return true
            }
            onColumnsChanged: root.state.setColumns(columns)
            Component.onCompleted: root.state.setColumns(columns)
            Connections {
                target: posters.view
                function onContentYChanged() { posters.reportScroll() }
                function onContentHeightChanged() { posters.reportScroll() }
            }
            function reportScroll() {
                const v = posters.view
                const offset = v.contentY - v.originY + v.topMargin
                const max = Math.max(0, v.contentHeight + v.topMargin + v.bottomMargin - v.height)
                root.state.scrolled(offset, max)
            }
            itemDelegate: CatalogueTile {
                state: root.state
                grid: posters
            }
        }
    }
}
