import QtQuick
import TarvoTV
import TarvoTV.Live

// The wide body: the category rail, the channel column (or the reminders list) and the preview
// of the chosen channel. The rail's and the column's sheets open over the window from here.
Item {
    id: panes
    required property LiveScreenState screenState
    property Component remindersBody: null
    readonly property Item firstEntry: columnView.visible ? columnView.firstEntry : railView.firstEntry

    // The rail's "Show / hide groups" and the category sheet's "Manage hidden groups".
    signal liveCategoriesRequested()

    function openChannelSheet(row) {
        const session = TvKeyboard.openView(panes, Qt.resolvedUrl("LiveChannelSheetView.qml"), {
            objectName: "liveChannelSheetView", column: columnView.column, row: row })
        const sheet = session ? session.view as LiveChannelSheetView : null
        if (sheet) sheet.noticed.connect((text) => columnView.showMessage(text, 3000))
    }
    function openCategorySheet(categoryId, name) {
        const session = TvKeyboard.openView(panes, Qt.resolvedUrl("LiveCategorySheetView.qml"), {
            objectName: "liveCategorySheetView", categoryId: categoryId, name: name })
        const sheet = session ? session.view as LiveCategorySheetView : null
        if (!sheet) return
        sheet.hidden.connect((text) => columnView.showMessage(text, 2000))
        sheet.manageRequested.connect(() => panes.liveCategoriesRequested())
    }

    Row {
        anchors.fill: parent
        anchors.margins: TarvoSpacing.md
        spacing: TarvoSpacing.md

        LiveCategoryRailView {
            id: railView
            objectName: "liveRail"
            width: Math.round(parent.width * 0.22)
            height: parent.height
            screenState: panes.screenState
            onCategorySheetRequested: (id, name) => panes.openCategorySheet(id, name)
            onSettingsRequested: panes.liveCategoriesRequested()
        }

        Rectangle { width: 1; height: parent.height; color: TarvoColors.bgTertiary }

        Item {
            id: middle
            width: Math.round(parent.width * 0.36)
            height: parent.height
            Loader {
                anchors.fill: parent
                active: panes.screenState.selectedId === "__reminders__"
                sourceComponent: panes.remindersBody ? panes.remindersBody : remindersStandIn
            }
            Component {
                id: remindersStandIn
                EmptyState { objectName: "liveRemindersStandIn"; icon: "notifications_active"; title: Strings.tr("reminders", Strings.revision) }
            }
            LiveChannelColumnView {
                id: columnView
                objectName: "liveColumn"
                anchors.fill: parent
                visible: panes.screenState.selectedId !== "__reminders__"
                screenState: panes.screenState
                onSheetRequested: (row) => panes.openChannelSheet(row)
                // After the row's own move to the right, the preview's main action takes the focus.
                onRightRequested: Later.call(() => FocusKit.moveFocus(previewPane.actionNode))
            }
        }

        Rectangle { width: 1; height: parent.height; color: TarvoColors.bgTertiary }

        LivePreviewPane {
            id: previewPane
            width: parent.width - railView.width - middle.width - 2 - 4 * parent.spacing
            height: parent.height
            screenState: panes.screenState
        }
    }
}
