pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Guide

// The favourites hub's reminders: nothing at all (no size) while there is no upcoming reminder,
// also while the list loads or cannot be read; otherwise a header (bell and "Reminders") and one
// row per reminder, soonest first. A row's button cancels its reminder; selecting a row opens its
// dialog over the window. The rows take no part in the hub's own focus moves.
Item {
    id: section
    objectName: "remindersSection"

    readonly property UpcomingRemindersState reminders: logic
    readonly property bool hasRows: rows.count > 0
    // The row whose dialog is open (-1 for none).
    property alias dialogRow: logic.dialogRow

    implicitHeight: section.hasRows ? content.implicitHeight + 8 + 16 : 0
    height: implicitHeight
    visible: section.hasRows

    UpcomingRemindersState {
        id: logic
        onOpenGuideRequested: (categoryId, streamId) => {
            const nav = section.RootNavigator.navigator
            if (nav) nav.push(guidePage, { categoryId: categoryId, channelId: streamId })
        }
    }
    Component {
        id: guidePage
        StandaloneGuideScreen {}
    }

    Column {
        id: content
        x: 16
        y: 8
        width: Math.max(0, section.width - 32)
        Row {
            objectName: "remindersSectionHeader"
            // On the reading side (mirrored right to left).
            anchors.left: parent.left
            spacing: 8
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "notifications_active"
                size: 20
                color: TarvoColors.accent
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.titleLarge
                color: "white"
                text: Strings.tr("reminders", Strings.revision)
            }
        }
        Item { width: 1; height: 12 }
        Repeater {
            id: rows
            model: logic.rows
            delegate: Column {
                id: entry
                required property int index
                required property string title
                required property string when
                required property string countdown
                required property string channelName
                width: content.width
                ReminderRowItem {
                    objectName: "sectionReminder" + entry.index
                    width: parent.width
                    title: entry.title
                    when: entry.when
                    countdown: entry.countdown
                    channelName: entry.channelName
                    onOpened: section.dialogRow = entry.index
                    onCancelled: logic.cancel(entry.index)
                }
                Item { width: 1; height: 8 }
            }
        }
    }

    ReminderDialog {
        parent: section.Window.contentItem
        anchors.fill: parent
        z: 1000
        reminders: logic
        rowIndex: section.dialogRow
        onCloseRequested: {
            const index = section.dialogRow
            section.dialogRow = -1
            const entry = rows.itemAt(index) as Column
            if (entry && entry.children.length > 0) entry.children[0].forceActiveFocus()
        }
    }
}
