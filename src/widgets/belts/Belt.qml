import QtQuick
import TarvoTV

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

// A titled horizontal row of items. The arrows stop at both ends of the row; focus entering the
// belt lands on its leftmost item with the row rewound (see BeltFocusReveal); Up and Down move
// between the header's controls and the row.
//
// The items are the rows of `model` (any list model, in practice a RowListModel). Each item made
// from `itemDelegate` is handed, when it declares them, `property int index` (its row, kept up to
// date as rows come and go) and `property var row`: the view's object for that row, with one
// property per role of the model (`row.title`), updated in place when the row changes. Rows
// inserted, moved or changed keep the other items, the focused one and the row's offset; when
// the focused item's row is removed, focus goes to the item that takes its place, else to the
// view-all tile, else to the new last item. The view-all tile is not a row: it follows the last.
BeltFocusReveal {
    id: belt

    property real sideInset: 16
    // null: no header at all.
    property var title: null
    property QtObject model: null
    readonly property int itemCount: list.count
    // The item of one row: a focusable, see above.
    property Component itemDelegate: null
    property real itemHeight: 200
    // function(): when set, a view-all tile follows the last item and runs it.
    property var viewAllAction: null
    property string viewAllLabel: ""
    property real itemGap: 12
    property Component leading: null
    property Component action: null
    property Component trailingText: null

    readonly property bool hasHeader: title !== null && title !== undefined
    readonly property bool hasViewAll: typeof viewAllAction === "function"
    readonly property alias list: list

    implicitWidth: 800
    implicitHeight: column.implicitHeight
    header: headerBox
    row: rowBox

    Column {
        id: column
        width: belt.width

        Item {
            id: headerBox
            objectName: "beltHeader"
            visible: belt.hasHeader
            width: belt.width
            height: belt.hasHeader ? headerRow.height + 16 + 6 : 0
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Down) event.accepted = belt.focusRow()
            }

            Row {
                id: headerRow
                x: 16
                y: 16
                width: belt.width - 16 - 8
                spacing: 0
                readonly property real fixedWidth: (leadingBox.item ? (leadingBox.item as Item).implicitWidth + 8 : 0)
                                                  + (actionBox.item ? (actionBox.item as Item).implicitWidth : 0)
                readonly property real free: Math.max(0, width - fixedWidth - (trailingBox.item ? 12 : 0))
                height: Math.max(titleText.height, leadingBox.height, actionBox.height, trailingBox.height)

                Loader {
                    id: leadingBox
                    sourceComponent: belt.leading
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item { width: leadingBox.item ? 8 : 0; height: 1 }
                StyledText {
                    id: titleText
                    objectName: "beltTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: belt.hasHeader ? String(belt.title) : ""
                    // Explicit, so right to left the title starts on the reading side too.
                    horizontalAlignment: Text.AlignLeft
                    textStyle: TarvoType.displaySmall
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    // With a trailing text the two share the room; the title takes only what it needs.
                    width: trailingBox.item ? Math.min(implicitWidth, headerRow.free / 2) : headerRow.free
                }
                Item { width: trailingBox.item ? 12 : 0; height: 1 }
                Loader {
                    id: trailingBox
                    sourceComponent: belt.trailingText
                    anchors.verticalCenter: parent.verticalCenter
                    width: item ? headerRow.free / 2 : 0
                    onLoaded: item.width = Qt.binding(() => trailingBox.width)
                }
                Loader {
                    id: actionBox
                    sourceComponent: belt.action
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Item {
            id: rowBox
            objectName: "beltRow"
            width: belt.width
            height: belt.itemHeight + 20
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up) event.accepted = belt.focusHeader()
            }

            ListView {
                id: list
                objectName: "beltList"
                anchors.fill: parent
                orientation: ListView.Horizontal
                model: belt.model
                spacing: belt.itemGap
                leftMargin: belt.sideInset
                rightMargin: belt.sideInset
                keyNavigationEnabled: false
                // No current item: the view would move focus and scroll to it when rows come and go.
                currentIndex: -1
                boundsBehavior: Flickable.StopAtBounds
                clip: false
                cacheBuffer: 250

                // The row's offset is kept per page under "belt-" + title ("belt-discover" without one).
                BeltOffsetStore {
                    id: offsetStore
                    item: list
                    key: belt.hasHeader ? "belt-" + String(belt.title) : "belt-discover"
                }
                property bool offsetRestored: false
                onContentXChanged: if (offsetRestored) offsetStore.save(contentX)
                Component.onCompleted: Later.call(function() {
                    const x = offsetStore.restore()
                    if (!isNaN(x) && list.contentWidth > list.width) list.contentX = x
                    list.offsetRestored = true
                })

                delegate: Item {
                    id: slot
                    required property int index
                    required property var model
                    readonly property Item tile: loader.item as Item
                    width: tile ? tile.width : 0
                    height: belt.itemHeight + 20 // qmllint disable unqualified
                    // Edge stop: the row's first and last items keep Left and Right.
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Left && slot.index === 0)
                                || (event.key === Qt.Key_Right && !belt.hasViewAll
                                    && slot.index === list.count - 1))
                            event.accepted = true
                    }
                    Loader {
                        id: loader
                        y: 10
                        anchors.horizontalCenter: parent.horizontalCenter
                        sourceComponent: belt.itemDelegate // qmllint disable unqualified
                        onLoaded: {
                            if ("index" in item) item.index = Qt.binding(() => slot.index)
                            if ("row" in item) item.row = slot.model
                        }
                    }
                }

                // The view-all tile, one gap after the last item.
                footer: Item {
                    readonly property Item tile: viewAllLoader.item as Item
                    width: tile ? (list.count > 0 ? belt.itemGap : 0) + tile.width : 0 // qmllint disable unqualified
                    height: belt.itemHeight + 20 // qmllint disable unqualified
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Right || (event.key === Qt.Key_Left && list.count === 0))
                            event.accepted = true
                    }
                    Loader {
                        id: viewAllLoader
                        // qmllint disable unqualified
                        x: list.count > 0 ? belt.itemGap : 0
                        y: 10
                        active: belt.hasViewAll
                        sourceComponent: viewAllTile
                        // qmllint enable unqualified
                    }
                }

                RemovedRowFocus {
                    model: belt.model
                    focusedIndex: () => {
                        for (let i = 0; i < list.count; ++i) {
                            const slot = list.itemAtIndex(i)
                            if (slot && slot.tile && slot.tile.activeFocus) return i
                        }
                        return -1
                    }
                    refocus: (at) => {
                        list.forceLayout() // the view's count and items follow the model from here
                        const i = at < list.count || !belt.hasViewAll ? Math.min(at, list.count - 1) : -1
                        if (i >= 0) list.positionViewAtIndex(i, ListView.Contain)
                        const slot = i >= 0 ? list.itemAtIndex(i) : list.footerItem
                        if (slot) FocusKit.moveFocus(slot.tile)
                    }
                }
            }
        }
    }

    Component {
        id: viewAllTile
        BeltViewAllTile {
            objectName: "beltViewAll"
            // qmllint disable unqualified
            height: belt.itemHeight
            label: belt.viewAllLabel !== "" ? belt.viewAllLabel : Strings.tr("view_all", Strings.revision)
            onSelect: belt.viewAllAction()
            // qmllint enable unqualified
        }
    }
}
