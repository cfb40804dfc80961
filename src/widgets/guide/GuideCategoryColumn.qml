pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvoTV

// The channel groups: the search row, then one 40 px row per source (a spinner while absent).
Column {
    id: column
    property var categories: null // a list model with the role label; null while absent
    property int focusedIndex: 0
    property bool focused: false
    property bool loading: false
    property bool searchRows: true
    property string searchText: ""
    property bool touch: false
    signal tapped(int index)

    spacing: 8
    // The focused row stays in view as it moves (the list scrolls only when it would leave it).
    onFocusedIndexChanged: if (focusedIndex >= 0) catList.positionViewAtIndex(focusedIndex, ListView.Contain)

    StyledText {
        width: parent.width
        // On the reading side: a text aligns by its own direction, so right to left a Latin
        // name (and a heading without a width) stayed at the left.
        horizontalAlignment: Text.AlignLeft
        textStyle: TarvoType.labelSmall
        font.weight: Font.Bold
        color: Qt.rgba(1, 1, 1, 0.6)
        text: Strings.tr("categories", Strings.revision).toUpperCase()
    }
    GuideSearchRow {
        visible: column.searchRows
        width: parent.width
        text: column.searchText
        hint: Strings.tr("search_categories", Strings.revision)
        focused: column.focused && column.focusedIndex < 0
    }
    BusyIndicator {
        visible: column.categories === null
        running: visible
        width: 28; height: 28
    }
    ListView {
        id: catList
        visible: column.categories !== null
        width: parent.width
        height: column.height - y - (column.loading ? 36 : 0)
        clip: true
        model: column.categories
        Component.onCompleted: contentY = GuideOverlayRules.scrollOffset(column.focusedIndex, 4, 40, 1e9)
        delegate: Rectangle {
            id: catRow
            required property int index
            required property string label
            readonly property bool selected: catRow.index === column.focusedIndex
            objectName: "guideCategoryRow_" + catRow.index
            width: catList.width
            height: 40
            radius: 8
            color: selected ? Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, 0.92)
                            : "transparent"
            border.color: "white"
            border.width: selected && column.focused ? 2 : 0
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                width: parent.width - 24
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.bodyMedium
                font.weight: catRow.selected ? Font.Bold : Font.Normal
                color: "white"
                elide: Text.ElideRight
                text: catRow.label
            }
            TapHandler { enabled: column.touch; onTapped: column.tapped(catRow.index) }
        }
    }
    BusyIndicator {
        visible: column.loading && column.categories !== null
        running: visible
        width: 24; height: 24
    }
}
