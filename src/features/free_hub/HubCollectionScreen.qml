import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.FreeHub

// One whole collection: a grid of its videos (cells at most 200 px wide) that asks for the next
// 50 when the end comes within 800 px; a spinner while a page loads, a retry button when one
// failed.
Rectangle {
    id: page
    objectName: "hubCollectionScreen"

    required property HubCollectionState collection

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.collection.title }

    Timer { interval: 0; running: true; onTriggered: back.forceActiveFocus() }

    function nearEnd() {
        if (grid.contentHeight - (grid.contentY - grid.originY) - grid.height < 800) page.collection.loadMore()
    }
    function retry(hadFocus) {
        // Focus leaves the button before it turns into a spinner.
        if (hadFocus) {
            const last = grid.itemAtIndex(grid.count - 1)
            if (last) FocusKit.moveFocus(last)
            else back.forceActiveFocus()
        }
        page.collection.loadMore()
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: back.forceActiveFocus()

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { id: back; objectName: "hubCollectionBack" }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, page.width - 240)
                text: page.collection.title
                textStyle: TarvoType.titleLarge
                color: "white"
                elide: Text.ElideRight
            }
            StyledText {
                objectName: "hubCollectionCount"
                anchors.verticalCenter: parent.verticalCenter
                text: page.collection.countText
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: grid.count === 0 && page.collection.loading
            running: visible
        }

        GridView {
            id: grid
            objectName: "hubCollectionGrid"
            // The fewest columns that keep cells at most 200 px wide with 12 px between; the view
            // is one gap wider than its columns, for the gap each cell carries on its right.
            readonly property real usable: page.width - 32
            readonly property int columns: Math.max(1, Math.ceil((usable + 12) / 212))
            readonly property real tileWidth: (usable - 12 * (columns - 1)) / columns
            x: 16
            width: usable + 12
            anchors.top: bar.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            clip: true
            cellWidth: tileWidth + 12
            cellHeight: tileWidth * 37 / 44 + 16
            cacheBuffer: 800
            reuseItems: true
            keyNavigationEnabled: false
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            model: page.collection.items
            onContentYChanged: page.nearEnd()
            onContentHeightChanged: page.nearEnd()
            // The view makes its footer in a context of its own, which Qt 6.4 refuses for a bound
            // component: this file stays unbound, and the lines inside the delegate and the footer
            // reach the page's ids through the file's context.
            delegate: HubVideoCard {
                id: tile
                required property int index
                objectName: "hubTile_" + index
                width: grid.tileWidth // qmllint disable unqualified
                height: grid.tileWidth * 37 / 44 // qmllint disable unqualified
                onSelect: page.collection.play(tile.source) // qmllint disable unqualified
                onFocusedChanged: if (focused) grid.positionViewAtIndex(index, GridView.Contain) // qmllint disable unqualified
            }
            footer: Item {
                width: grid.width // qmllint disable unqualified
                height: page.collection.done ? 16 : 64 // qmllint disable unqualified
                BusyIndicator {
                    objectName: "hubCollectionMore"
                    anchors.centerIn: parent
                    visible: page.collection.loading && grid.count > 0 // qmllint disable unqualified
                    running: visible
                    width: 24
                    height: 24
                }
                TarvoFocusable {
                    id: retryButton
                    objectName: "hubCollectionRetry"
                    anchors.centerIn: parent
                    visible: page.collection.error // qmllint disable unqualified
                    borderRadius: 22
                    width: 44
                    height: 44
                    Accessible.role: Accessible.Button
                    onSelect: page.retry(retryButton.activeFocus) // qmllint disable unqualified
                    Rectangle {
                        anchors.fill: parent
                        radius: 22
                        color: TarvoColors.bgSecondary
                        TarvoIcon { anchors.centerIn: parent; name: "refresh"; size: 22 }
                    }
                }
            }
        }
    }
}
