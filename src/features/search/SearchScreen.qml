import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Search

// The Search tab: the scope pill and the search field, the tab chips while there is a text, and
// below them the results or, without a text, the recent searches and genre chips. What it shows
// is SearchScreenState's; this file lays it out and moves the focus. Loaders here take this
// file's components, so it stays unbound.
FocusScope {
    id: screen
    objectName: "searchScreen"

    // From the app: the compact playlist picker bound to the search scope (the kit cannot name it).
    property Component playlistSelector: null

    readonly property alias logic: searchLogic
    // The form with the built-in keyboard: on a TV, or wherever the user chose that keyboard.
    readonly property bool tvField: searchLogic.tvDevice || OwnKeyboardSetting.on

    SearchScreenState { id: searchLogic }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Connections {
        target: searchLogic
        function onSnackRequested(text) { snack.show(text, 0) }
        function onBlurRequested() { screen.focusScopeOnly() }
        function onFocusResultsRequested() { screen.focusResults() }
    }

    // The page keeps its focus but no control holds it (a submitted text off a TV).
    function focusScopeOnly() {
        blurSink.forceActiveFocus()
    }
    function searchBoxItem() {
        return fieldLoader.item ? fieldLoader.item.focusTarget : null // qmllint disable type
    }
    function focusSearchBox() {
        const box = screen.searchBoxItem()
        return box ? FocusKit.moveFocus(box) : false
    }
    function focusScopePill() {
        return scopeLoader.item ? FocusKit.moveFocus(scopeLoader.item) : false
    }
    // The first result row, else the first tab chip.
    function focusResults() {
        const first = results.firstRow()
        const chip = chips.chipAt(0)
        return FocusKit.moveFocusFirst(first ? (chip ? [first, chip] : [first]) : (chip ? [chip] : []))
    }
    function moveDownFromSearchBox() {
        if (screen.focusResults()) return true
        return FocusKit.moveFocusDirectionally(FocusKit.Down)
    }

    // Holds the focus that a submitted text takes from the field, over the field, so the arrows
    // go on from where the field was.
    Item {
        id: blurSink
        x: header.x + fieldLoader.x
        y: header.y + fieldLoader.y
        width: fieldLoader.width
        height: fieldLoader.height
        activeFocusOnTab: false
    }

    Item {
        id: header
        objectName: "searchHeader"
        x: TarvoSpacing.lg
        y: TarvoSpacing.md
        width: parent.width - 2 * TarvoSpacing.lg
        height: 48

        Loader {
            id: scopeLoader
            objectName: "searchScopePill"
            width: item ? Math.min(240, (item as Item).implicitWidth) : 0
            height: item ? (item as Item).implicitHeight : 0
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: screen.playlistSelector
            onLoaded: item.maxLabelWidth = 240 - 60
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Right && !screen.LayoutMirroring.enabled
                        || event.key === Qt.Key_Left && screen.LayoutMirroring.enabled)
                    event.accepted = screen.focusSearchBox()
                else if (event.key === Qt.Key_Down && searchLogic.hasQuery)
                    event.accepted = screen.moveDownFromSearchBox()
            }
        }
        Loader {
            id: fieldLoader
            objectName: "searchBox"
            anchors.left: scopeLoader.right
            anchors.leftMargin: scopeLoader.width > 0 ? TarvoSpacing.md : 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 44
            focus: true
            sourceComponent: screen.tvField ? tvBox : deskBox
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Left && !screen.LayoutMirroring.enabled
                        || event.key === Qt.Key_Right && screen.LayoutMirroring.enabled)
                    event.accepted = screen.focusScopePill()
            }
        }
    }
    Component {
        id: tvBox
        SearchTvBox {
            logic: searchLogic // qmllint disable unqualified
            downHandler: () => screen.moveDownFromSearchBox()
        }
    }
    Component {
        id: deskBox
        SearchDeskBox {
            logic: searchLogic // qmllint disable unqualified
        }
    }

    SearchTabChips {
        id: chips
        objectName: "searchTabs"
        anchors.top: header.bottom
        anchors.topMargin: TarvoSpacing.sm
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        visible: searchLogic.hasQuery
        height: visible ? 48 : 0
        logic: searchLogic
    }

    Item {
        id: bodyArea
        anchors.top: chips.bottom
        anchors.topMargin: TarvoSpacing.sm
        anchors.bottom: parent.bottom
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg

        SearchIdleView {
            objectName: "searchIdle"
            anchors.fill: parent
            visible: searchLogic.body === SearchScreenState.Idle
            logic: searchLogic
        }
        BusyIndicator {
            objectName: "searchBusy"
            anchors.centerIn: parent
            visible: searchLogic.body === SearchScreenState.Loading
            running: visible
        }
        EmptyState {
            objectName: "searchPanel"
            anchors.fill: parent
            visible: searchLogic.body === SearchScreenState.Panel
            icon: searchLogic.panelIcon
            title: searchLogic.panelTitle
            message: searchLogic.panelMessage
        }
        SearchResultsList {
            id: results
            objectName: "searchResults"
            anchors.fill: parent
            visible: searchLogic.body === SearchScreenState.Rows
            logic: searchLogic
            upHandler: () => chips.focusShown()
        }
    }

    SearchSnack { id: snack }
}
