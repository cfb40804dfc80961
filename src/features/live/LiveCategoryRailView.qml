pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The live tab's category rail: a search field over one list of entries (the fixed entries,
// pinned categories, the active playlist's categories). LiveCategoryRail builds the entries and
// runs their actions; this lays them out, and puts focus back on the selected entry when asked.
FocusScope {
    id: pane

    property LiveScreenState screenState: null
    readonly property LiveCategoryRail rail: logic
    readonly property Item firstEntry: list.count > 0 ? list.itemAtIndex(0) : null

    signal categorySheetRequested(string categoryId, string name)
    signal settingsRequested()

    function focusNode(key) {
        const tries = [logic.indexOfNode(key), logic.indexOfNode("__all__")]
        for (const i of tries) {
            if (i < 0) continue
            list.positionViewAtIndex(i, ListView.Contain)
            const entry = list.itemAtIndex(i)
            if (entry) {
                entry.forceActiveFocus()
                return
            }
        }
        search.button.forceActiveFocus()
    }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    LiveCategoryRail {
        id: logic
        screenState: pane.screenState
        selection: pane.screenState ? pane.screenState.selectedId : ""
        onFocusEntry: (key) => pane.focusNode(key)
        onScrollToTop: if (pane.visible) list.contentY = list.originY
        onCategorySheetRequested: (id, name) => pane.categorySheetRequested(id, name)
        onSettingsRequested: pane.settingsRequested()
    }
    TextController {
        id: searchText
        onTextChanged: logic.searchTextChanged(text)
    }
    // Right anywhere in the rail hands focus to the channel column.
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Right && !event.isAutoRepeat && logic.right()) event.accepted = true
    }

    TvSearchField {
        id: search
        objectName: "liveCatSearch"
        width: parent.width
        controller: searchText
        hint: Strings.tr("search", Strings.revision)
        downHandler: () => FocusKit.moveFocus(list.count > 0 ? list.itemAtIndex(0) : null)
    }

    ListView {
        id: list
        objectName: "liveCategoryList"
        // Page Up and Page Down move a screenful of rows.
        Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
        anchors.top: search.bottom
        anchors.topMargin: TarvoSpacing.sm
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        model: logic.entries
        delegate: LiveRailEntry {
            width: list.width
            onChosen: (row) => logic.activate(row)
            onOptions: (row) => logic.moreOptions(row)
            onFocusedChanged: if (focused) list.positionViewAtIndex(index, ListView.Contain)
            // Up on the topmost entry goes to the search field.
            Keys.onUpPressed: function(event) {
                const top = mapToItem(list, 0, 0).y
                if (list.contentY - list.originY <= 4 && top < 30) {
                    event.accepted = true
                    search.button.forceActiveFocus()
                } else {
                    event.accepted = false
                }
            }
        }
    }
}
