import QtQuick
import TarvoTV
import TarvoTV.Films

// The catalogue's poster grid of films or series: the filter bar, the search box and the body
// (placeholder grid, expired-playlist panel, empty state or the paged grid). What it shows and
// every rule is the CatalogueGridState's; this file lays it out and reports keys and scrolling.
FocusScope {
    id: root

    required property CatalogueGridState logic
    // The playlist picker pill (the playlists feature's PlaylistSelector bound to the VOD scope)
    // and the expired-playlist panel; both come from the caller.
    property Component playlistSelector: null
    property Component expiredPanel: null

    readonly property Item searchBox: search.item as Item
    readonly property Item sortButton: bar.sortButton
    readonly property Item categorySelector: bar.categorySelector
    readonly property Item playlistPicker: bar.playlistPicker
    readonly property PosterGrid posterGrid: body.item as PosterGrid

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    // Gives focus to the first tile; true when it took it.
    function focusFirstTile() {
        const g = root.posterGrid
        return g ? FocusKit.moveFocus(g.tileAt(0)) : false
    }

    // Gives focus to the search box (the TV field's button); true when it took it.
    function focusSearch() {
        const box = root.searchBox
        if (!box) return false
        const target = root.logic.tvDevice ? box.button : box.input
        return FocusKit.moveFocus(target)
    }

    Connections {
        target: root.logic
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
        logic: root.logic
        playlistSelector: root.playlistSelector
        onJumpToTopRequested: {
            const g = root.posterGrid
            root.logic.jumpToTop(g ? g.view.contentY - g.view.originY + g.view.topMargin : 0)
        }
    }

    Loader {
        id: search
        objectName: "catalogueSearch"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: TarvoSpacing.lg
        anchors.rightMargin: TarvoSpacing.lg
        height: 44
        sourceComponent: root.logic.tvDevice ? tvSearch : desktopSearch
    }
    Component {
        id: tvSearch
        TvSearchField {
            objectName: "catalogueTvSearch"
            controller: root.logic.searchText // qmllint disable unqualified
            hint: root.logic.searchHint // qmllint disable unqualified
            downHandler: () => root.focusFirstTile()
        }
    }
    Component {
        id: desktopSearch
        CatalogueSearchBox {
            logic: root.logic // qmllint disable unqualified
            downHandler: () => root.focusFirstTile()
        }
    }

    Loader {
        id: body
        objectName: "catalogueBody"
        anchors.top: search.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: root.logic.body === "skeleton" ? skeleton
                       : root.logic.body === "expired" ? root.expiredPanel
                       : root.logic.body === "empty" ? empty : grid
    }

    Component {
        id: skeleton
        CatalogueGridSkeleton { objectName: "catalogueSkeleton" }
    }
    Component {
        id: empty
        EmptyState {
            objectName: "catalogueEmpty"
            // qmllint disable unqualified
            icon: root.logic.emptyStateIcon
            title: root.logic.emptyStateTitle
            message: root.logic.emptyStateMessage
            // qmllint enable unqualified
        }
    }
    Component {
        id: grid
        CatalogueGridBody {
            logic: root.logic // qmllint disable unqualified
            upFallback: () => root.focusSearch()
        }
    }
}
