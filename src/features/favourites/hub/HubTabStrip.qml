pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The hub's row of tab chips, 52 px high and scrollable; Down from a chip goes into the body
// when there is a card to go to.
Item {
    id: strip

    property QtObject model: null
    property int selectedTab: 0
    readonly property int count: chips.count
    signal chosen(int tab)
    // Down from a chip: a function answering whether the focus moved into the body.
    property var downAction: null

    // The chip of a tab by its place in the tab order, also when another chip is left out.
    function chipOf(tab) {
        for (let i = 0; i < chips.count; ++i) {
            const chip = chips.itemAtIndex(i)
            if (chip && chip.tab === tab) return chip
        }
        return null
    }
    function chipAt(i) { return chips.itemAtIndex(i) }

    implicitHeight: 52

    ListView {
        id: chips
        objectName: "hubChips"
        anchors.fill: parent
        anchors.leftMargin: TarvoSpacing.lg
        anchors.rightMargin: TarvoSpacing.lg
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        orientation: ListView.Horizontal
        spacing: TarvoSpacing.sm
        clip: true
        model: strip.model
        currentIndex: -1
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 2000
        delegate: SectionChip {
            required property int tab
            required property string name
            required property string labelKey
            objectName: "hubChip-" + name
            height: chips.height
            title: Strings.tr(labelKey, Strings.revision)
            selected: tab === strip.selectedTab
            onSelect: strip.chosen(tab)
        }
        Keys.onDownPressed: (event) => {
            event.accepted = typeof strip.downAction === "function" && strip.downAction()
        }
    }
}
