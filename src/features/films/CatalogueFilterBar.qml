pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// The bar above the catalogue grid: the heading with its count badge and the sort pill, then
// (with the filter row) the playlist picker and the category selector side by side. A double tap
// anywhere on it asks for the jump to the top.
FocusScope {
    id: bar

    required property CatalogueGridState logic
    property Component playlistSelector: null

    readonly property Item sortButton: sort
    readonly property Item categorySelector: category
    readonly property Item playlistPicker: playlist.item as Item

    signal jumpToTopRequested()

    implicitHeight: column.implicitHeight
    height: implicitHeight

    TapHandler {
        onDoubleTapped: bar.jumpToTopRequested()
    }

    Column {
        id: column
        width: parent.width

        Item {
            objectName: "catalogueHeading"
            width: parent.width
            height: Math.max(heading.implicitHeight, sort.implicitHeight) + 12 + 4
            StyledText {
                id: heading
                objectName: "catalogueTitle"
                anchors.left: parent.left
                anchors.leftMargin: 16
                width: Math.min(implicitWidth, parent.width - 16 - 8 - sort.width - (badge.visible ? badge.width + 8 : 0))
                anchors.verticalCenter: sort.verticalCenter
                textStyle: TarvoType.displaySmall
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: bar.logic.title
            }
            CatalogueCountBadge {
                id: badge
                objectName: "catalogueCountBadge"
                anchors.left: heading.right
                anchors.leftMargin: 8
                anchors.verticalCenter: sort.verticalCenter
                visible: number !== "" || percent !== ""
                number: bar.logic.badgeNumber
                percent: bar.logic.badgePercent
            }
            CatalogueSortButton {
                id: sort
                objectName: "catalogueSortButton"
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 12
                logic: bar.logic
            }
        }

        Item {
            id: selectors
            objectName: "catalogueSelectorRow"
            visible: bar.logic.showFilterRow
            width: parent.width
            height: visible ? 44 + 12 : 0
            readonly property real share: (width - 32 - 8) / 4

            // Left and Right between the two selectors, Up to the sort pill; other keys go on.
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up) {
                    event.accepted = FocusKit.moveFocus(sort)
                } else if (event.key === Qt.Key_Left && category.activeFocus) {
                    event.accepted = FocusKit.moveFocus(playlist.item)
                } else if (event.key === Qt.Key_Right && playlist.item && playlist.item.activeFocus) {
                    event.accepted = FocusKit.moveFocus(category)
                }
            }

            Loader {
                id: playlist
                objectName: "cataloguePlaylistSlot"
                width: selectors.share
                height: 44
                anchors.left: parent.left
                anchors.leftMargin: 16
                sourceComponent: bar.playlistSelector
                onLoaded: {
                    // The playlists feature's picker says "changed" after a choice of scope.
                    if (item.changed !== undefined) item.changed.connect(() => bar.logic.playlistScopeChosen()) // qmllint disable type
                }
            }
            CatalogueCategorySelector {
                id: category
                objectName: "catalogueCategorySelector"
                anchors.left: playlist.right
                anchors.leftMargin: 8
                width: selectors.share * 3
                height: 44
                logic: bar.logic
            }
        }
    }
}
