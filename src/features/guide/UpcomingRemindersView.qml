pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import QtQuick.Controls.Basic
import TarvoTV.Guide

// The live tab's list of upcoming reminders: a progress indicator while it loads, an error or an
// empty state, else one row per reminder (soonest first) with its cancel button. Selecting a row
// opens its dialog: cancel the reminder, open the channel's guide, share the channel, close.
// Left from a row goes back to the category rail.
Item {
    id: view
    objectName: "upcomingRemindersView"

    readonly property UpcomingRemindersState reminders: logic
    // The row whose dialog is open (-1 for none).
    property alias dialogRow: logic.dialogRow

    function focusFirstRow() {
        const first = list.itemAtIndex(0) as ReminderRowItem
        if (first) first.forceActiveFocus()
        else logic.focusCategories()
    }

    UpcomingRemindersState {
        id: logic
        onFocusRequested: view.focusFirstRow()
        onOpenGuideRequested: (categoryId, streamId) => {
            const nav = view.RootNavigator.navigator
            if (nav) nav.push(guidePage, { categoryId: categoryId, channelId: streamId })
        }
    }
    Component {
        id: guidePage
        StandaloneGuideScreen {}
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: logic.loading
    }
    EmptyState {
        objectName: "remindersError"
        anchors.fill: parent
        visible: logic.failed
        icon: "error_outline"
        title: Strings.tr("something_went_wrong", Strings.revision)
    }
    EmptyState {
        objectName: "remindersEmpty"
        anchors.fill: parent
        visible: logic.empty
        icon: "notifications_off"
        title: Strings.tr("no_reminders", Strings.revision)
        message: Strings.tr("no_reminders_hint", Strings.revision)
    }

    ListView {
        id: list
        // Page Up and Page Down move a screenful of rows.
        Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
        objectName: "remindersList"
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        clip: true
        visible: !logic.loading && !logic.failed && !logic.empty
        model: logic.rows
        keyNavigationEnabled: false
        delegate: ReminderRowItem {
            required property int index
            required title
            required when
            required countdown
            required channelName
            width: ListView.view.width
            movesLeft: true
            onOpened: view.dialogRow = index
            onCancelled: logic.cancel(index)
            onMoveLeft: logic.focusCategories()
        }
    }

    ReminderDialog {
        anchors.fill: parent
        reminders: logic
        rowIndex: view.dialogRow
        onCloseRequested: {
            const index = view.dialogRow
            view.dialogRow = -1
            const item = list.itemAtIndex(index)
            if (item) item.forceActiveFocus()
        }
    }
}
