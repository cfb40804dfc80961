import QtQuick
import TarvoTV
import TarvoTV.Settings

// The channels of one live category, each with its switch; with beta features a Select entry
// leads into the multi-select mode, whose Hide is held to the sync row budget. The list makes
// only the rows on screen, so a category of many thousands opens at once.
SettingsScaffold {
    id: page
    objectName: "categoryChannels"

    property string categoryId: ""
    property string categoryName: ""

    title: page.categoryName
    header: logic.selecting ? selectHeader : null

    VisibilityPageState {
        id: logic
        kind: "channels"
        categoryId: page.categoryId
    }

    function jumpBack() {
        const bar = page.headerItem as BulkSelectBar
        if (bar) bar.hideButton.forceActiveFocus()
    }
    // The arrows walk the rows one by one, bringing each into view before it takes the focus.
    function step(from, delta) {
        const to = from + delta
        if (to < 0) {
            if (logic.selecting) page.jumpBack()
            else if (channelList.headerItem) (channelList.headerItem as Item).forceActiveFocus()
            return
        }
        if (to >= channelList.count) return
        channelList.positionViewAtIndex(to, ListView.Contain)
        const next = channelList.itemAtIndex(to)
        if (next) next.forceActiveFocus()
    }

    Component {
        id: selectHeader
        BulkSelectBar { selectionState: logic } // qmllint disable unqualified
    }

    Item {
        objectName: "channelsLoading"
        visible: logic.phase === "loading"
        width: parent.width
        height: visible ? 64 : 0
        ManageSpinner { anchors.centerIn: parent }
    }
    StyledText {
        objectName: "channelsMessage"
        visible: logic.phase === "error" || (logic.phase === "ready" && logic.total === 0)
        width: parent.width
        topPadding: TarvoSpacing.xl
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: logic.phase === "error" ? logic.errorText : Strings.tr("no_channels", Strings.revision)
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
    }
    ListView {
        id: channelList
        objectName: "channelList"
        visible: logic.phase === "ready" && logic.total > 0
        width: parent.width
        height: visible ? page.list.height - 2 * TarvoSpacing.sm : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        currentIndex: -1
        model: logic.rows
        header: logic.canSelect && !logic.selecting ? selectEntry : null
        delegate: logic.selecting ? selectDelegate : channelDelegate
    }

    Component {
        id: selectEntry
        Item {
            // qmllint disable unqualified
            width: channelList.width
            height: 48 + TarvoSpacing.sm
            BulkActionButton {
                objectName: "channelsSelect"
                x: TarvoSpacing.lg
                width: parent.width - 2 * TarvoSpacing.lg
                icon: "checklist"
                label: Strings.tr("select_items", Strings.revision)
                Keys.onDownPressed: page.step(-1, 1)
                onTriggered: logic.beginSelect()
            }
            // qmllint enable unqualified
        }
    }
    Component {
        id: channelDelegate
        SettingsSwitchRow {
            // qmllint disable unqualified
            required property int index
            required property string rowId
            required property string name
            required property bool shown
            objectName: "channel_" + rowId
            width: channelList.width
            autofocus: index === 0
            icon: shown ? "visibility" : "visibility_off"
            title: name
            titleStyle: TarvoType.bodyLarge
            subtitle: Strings.tr(shown ? "visible" : "hidden_toggle_on", Strings.revision)
            subtitleColor: shown ? TarvoColors.textTertiary : TarvoColors.error
            checked: shown
            onToggled: logic.toggle(rowId)
            Keys.onUpPressed: page.step(index, -1)
            Keys.onDownPressed: page.step(index, 1)
            // qmllint enable unqualified
        }
    }
    Component {
        id: selectDelegate
        BulkSelectRow {
            // qmllint disable unqualified
            required property int index
            required property string rowId
            required selected
            required name
            objectName: "selectChannel_" + rowId
            width: channelList.width
            autofocus: index === 0
            onToggled: logic.selectToggle(rowId)
            onJumpBack: page.jumpBack()
            Keys.onUpPressed: page.step(index, -1)
            Keys.onDownPressed: page.step(index, 1)
            // qmllint enable unqualified
        }
    }
}
