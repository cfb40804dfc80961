import QtQuick
import TarvoTV
import TarvoTV.Settings

// Hides, shows and orders the categories of one kind ("live", "movie" or "series") of the
// playlist in view. The live page also leads into each category's channels, counts the hidden
// channels, and (with beta features) offers a multi-select mode.
SettingsScaffold {
    id: page
    objectName: "categoryVisibility_" + page.kind

    property string kind: "live"
    readonly property bool live: page.kind === "live"

    title: Strings.tr(page.live ? "live_tv_categories" : page.kind === "movie" ? "movie_categories" : "series_categories",
                      Strings.revision)
    header: logic.selecting ? selectHeader : descriptionHeader

    VisibilityPageState {
        id: logic
        kind: page.kind
    }

    function jumpBack() {
        const bar = page.headerItem as BulkSelectBar
        if (bar) bar.hideButton.forceActiveFocus()
    }

    Component {
        id: descriptionHeader
        StyledText {
            // qmllint disable unqualified
            objectName: "visibilityDescription"
            leftPadding: TarvoSpacing.lg
            rightPadding: TarvoSpacing.lg
            topPadding: TarvoSpacing.sm
            bottomPadding: TarvoSpacing.sm
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            text: Strings.tr(page.live ? "live_categories_description"
                                       : page.kind === "movie" ? "movie_categories_description" : "series_categories_description",
                             Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            // qmllint enable unqualified
        }
    }
    Component {
        id: selectHeader
        BulkSelectBar { selectionState: logic } // qmllint disable unqualified
    }

    Item {
        objectName: "visibilityLoading"
        visible: logic.phase === "loading"
        width: parent.width
        height: visible ? 64 : 0
        ManageSpinner { anchors.centerIn: parent }
    }
    StyledText {
        objectName: "visibilityError"
        visible: logic.phase === "error" || (logic.phase === "ready" && logic.total === 0)
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        topPadding: TarvoSpacing.lg
        bottomPadding: TarvoSpacing.lg
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WordWrap
        text: logic.phase === "error" ? logic.errorText : Strings.tr("no_categories", Strings.revision)
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
    }
    BulkVisibilityBar {
        visible: logic.phase === "ready" && logic.total > 0 && !logic.selecting
        height: visible ? implicitHeight : 0
        canSelect: logic.canSelect
        onHideAll: logic.hideAll()
        onShowAll: logic.showAll()
        onSelect: logic.beginSelect()
    }
    Repeater {
        model: logic.selecting ? null : logic.rows
        delegate: CategoryVisibilityRow {
            // qmllint disable unqualified
            required property int index
            required property string rowId
            required name
            required shown
            objectName: "category_" + rowId
            first: index === 0
            last: index === logic.total - 1
            canMove: logic.total > 1
            autofocusName: index === 0
            subtitle: Strings.tr(shown ? (page.live ? "tap_hide_channels" : "visible") : "hidden_toggle_on", Strings.revision)
            onOpened: {
                if (page.live) page.push(channelsPage, { categoryId: rowId, categoryName: name })
                else logic.toggle(rowId)
            }
            onToggled: logic.toggle(rowId)
            onMovedUp: logic.moveUp(rowId)
            onMovedDown: logic.moveDown(rowId)
            // qmllint enable unqualified
        }
    }
    Repeater {
        model: logic.selecting ? logic.rows : null
        delegate: BulkSelectRow {
            // qmllint disable unqualified
            required property int index
            required property string rowId
            required selected
            required name
            objectName: "selectCategory_" + rowId
            autofocus: index === 0
            onToggled: logic.selectToggle(rowId)
            onJumpBack: page.jumpBack()
            // qmllint enable unqualified
        }
    }
    Column {
        objectName: "hiddenChannelsBlock"
        visible: page.live && !logic.selecting
        width: parent.width
        SettingsDivider {}
        Item {
            width: parent.width
            height: Math.max(hiddenTile.implicitHeight, 56)
            SettingsTile {
                id: hiddenTile
                objectName: "hiddenChannelsTile"
                anchors.left: parent.left
                anchors.right: unhide.left
                width: undefined
                hasAction: false
                icon: "visibility"
                title: Strings.tr("hidden_channels", Strings.revision)
                subtitle: logic.hiddenChannelCount > 0
                          ? logic.hiddenChannelCount + " " + Strings.tr("hidden_tap_unhide", Strings.revision)
                          : Strings.tr("hidden_channels_hint", Strings.revision)
            }
            TarvoDialogButton {
                id: unhide
                objectName: "unhideAllChannels"
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.lg
                anchors.verticalCenter: parent.verticalCenter
                visible: logic.hiddenChannelCount > 0
                width: visible ? implicitWidth : 0
                label: Strings.tr("unhide_all", Strings.revision)
                onPressed: logic.unhideAllChannels()
            }
        }
    }

    Component { id: channelsPage; CategoryChannelsSection {} }
}
