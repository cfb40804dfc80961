pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Search

// The four tab chips (All, Live, Movies, Series) with their counts, in a row that scrolls
// sideways when it does not fit.
Flickable {
    id: row

    required property SearchScreenState logic

    contentWidth: chipRow.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    function chipAt(index) {
        const chip = chipRepeater.itemAt(index)
        return chip && chip.visible ? chip : null
    }
    // The chip of the shown tab; true when it took the focus.
    function focusShown() {
        const chip = row.chipAt(row.logic.tab)
        return chip ? FocusKit.moveFocus(chip) : false
    }

    Row {
        id: chipRow
        anchors.verticalCenter: parent.verticalCenter
        spacing: TarvoSpacing.sm
        Repeater {
            id: chipRepeater
            model: row.logic.chips
            SearchChip {
                required property int tab
                required label
                required selected
                objectName: "searchTab" + tab
                onSelect: row.logic.chooseTab(tab)
            }
        }
    }
}
