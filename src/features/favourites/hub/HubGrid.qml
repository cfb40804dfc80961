pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Favourites

// A hub tab's cards in as many columns as the width allows (tiles between the smallest and the
// largest width, what is left over going to the right inset). The arrow keys move by index and
// stop at the edges: Right and Left at a row's ends, Down on the last row (from a row above a
// short last row it lands on the last card), Up on the first row runs `upAction`.
Item {
    id: grid

    property HubPage hub: null
    property string rail: ""
    property real minTile: 190
    property real maxTile: 336
    // The row's height for `tileWidth`, bound by the caller.
    property real rowHeight: tileWidth
    // function() -> whether it moved the focus
    property var upAction: null
    property int focusedIndex: -1

    readonly property var layout: HubRules.gridLayout(width - 32, minTile, maxTile)
    readonly property int columns: layout.columns
    readonly property real tileWidth: layout.tileWidth

    property alias model: view.model
    readonly property alias count: view.count

    objectName: "hubGrid-" + rail
    clip: true

    function nodeAt(index) {
        const slot = view.itemAtIndex(index)
        return slot ? slot.card.node : null // qmllint disable type
    }
    function focusIndex(index) {
        view.positionViewAtIndex(index, GridView.Contain)
        const node = grid.nodeAt(index)
        return node ? FocusKit.moveFocus(node) : false
    }

    Keys.onPressed: (event) => {
        // No card of the grid holds the focus (the view itself took it): the key is the page's.
        if (grid.focusedIndex < 0 || grid.focusedIndex >= grid.count) {
            event.accepted = false
            return
        }
        const answer = HubRules.gridKey(grid.focusedIndex, grid.count, grid.columns, event.key)
        if (answer.result === HubRules.Stay) event.accepted = true
        else if (answer.result === HubRules.Move) event.accepted = grid.focusIndex(answer.target)
        else if (answer.result === HubRules.UpEdge)
            event.accepted = typeof grid.upAction === "function" && grid.upAction()
    }

    // Exactly as wide as its columns, from the start edge: right to left the view itself is put
    // at the right, so its own mirrored flow needs no margins of its own.
    GridView {
        id: view
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: grid.columns * cellWidth
        topMargin: 12
        bottomMargin: 32
        cellWidth: grid.tileWidth + 16
        cellHeight: grid.rowHeight + 16
        cacheBuffer: 600
        keyNavigationEnabled: false
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        onCountChanged: grid.focusedIndex = -1

        delegate: Item {
            id: slot
            required property int index
            required property var model
            readonly property alias card: card
            width: view.cellWidth
            height: view.cellHeight
            HubCard {
                id: card
                width: grid.tileWidth
                row: slot.model
                hub: grid.hub
                rail: grid.rail
            }
            Connections {
                target: card.node
                function onActiveFocusChanged() {
                    if (card.node && card.node.activeFocus) grid.focusedIndex = slot.index
                }
            }
        }
    }
}
