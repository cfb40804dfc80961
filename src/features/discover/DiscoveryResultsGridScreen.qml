pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Discover

// The whole of a discovery list: a top bar with its title and the back arrow over a grid of
// poster cards, 3 to 8 columns by the screen's width.
Rectangle {
    id: page
    objectName: "discoveryResultsGrid"

    required property DiscoveryGridState screen
    readonly property int columns: screen.columnsFor(width)
    readonly property real cardWidth: screen.cardWidthFor(width)

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    function takeFocus() {
        const first = grid.itemAtIndex(0)
        if (first && first.card) FocusKit.moveFocus(first.card) // qmllint disable type
        else back.forceActiveFocus()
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

        Rectangle {
            id: bar
            width: parent.width
            height: 64
            color: TarvoColors.bgSecondary
            PageBackButton {
                id: back
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                objectName: "discoveryGridTitle"
                anchors.left: back.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                text: page.screen.title
                textFormat: Text.PlainText
                textStyle: TarvoType.displaySmall
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }

        GridView {
            id: grid
            objectName: "discoveryGridView"
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            // Each cell carries its gap, so the last column's gap reaches into the right margin
            // (with a little slack against rounding).
            anchors.rightMargin: 16 - 12 - 0.5
            // Cells of 0.52 width to height; 12 between columns and 16 between rows.
            cellWidth: page.cardWidth + 12
            cellHeight: page.cardWidth / 0.52 + 16
            model: page.screen.cards
            clip: true
            keyNavigationEnabled: false
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            delegate: Item {
                id: cell
                required property int index
                required property var model
                readonly property Item card: card
                width: grid.cellWidth
                height: grid.cellHeight
                MixedResultCard {
                    id: card
                    // The cell's gap stays on the side the row runs to, either direction.
                    anchors.left: parent.left
                    index: cell.index
                    row: cell.model
                    width: page.cardWidth
                    onOpened: (i) => page.screen.open(i)
                }
            }
        }
    }
}
