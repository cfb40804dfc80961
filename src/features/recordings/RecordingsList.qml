import QtQuick
import TarvoTV
import TarvoTV.Recordings

// The scrolling list: the PC note, a banner per running record-now, the booked rows under their
// heading, then one row per finished file (made as they scroll into view).
ListView {
    id: list
    objectName: "recordingsList"

    required property RecordingsScreenState logic
    property bool focusTaken: false
    // The header's repeaters (made inside the header's component, so named here once made).
    property Repeater headerActive: null
    property Repeater headerScheduled: null

    function stopButton(index: int): Item {
        if (!list.headerActive) return null
        const banner = list.headerActive.itemAt(index) as ActiveRecordingBanner
        return banner ? banner.stopButton : null
    }
    function firstRowPlay(): Item {
        const row = list.itemAtIndex(0) as RecordingRow
        return row ? row.playArea : null
    }
    function firstControl(): Item {
        if (!list.headerActive || !list.headerScheduled) return null
        if (list.headerActive.count > 0) return list.stopButton(0)
        const scheduled = list.headerScheduled.itemAt(0)
        if (scheduled) return scheduled
        return list.firstRowPlay()
    }
    // Whether a control of the list holds the focus.
    function holdsFocus(): bool {
        const focused = list.Window.activeFocusItem
        for (let i = focused ? focused.parent : null; i; i = i.parent)
            if (i === list) return true
        return false
    }
    // Whether `item` holds the list (the page or the screen around it).
    function isAround(item: Item): bool {
        for (let i = list.parent; i; i = i.parent)
            if (i === item) return true
        return false
    }
    // A control that went while it held the focus (a booking that became a record-now's banner)
    // hands the focus to the list's first control.
    function reseatIfLost() {
        if (!list.focusTaken || list.holdsFocus()) return
        const focused = list.Window.activeFocusItem
        // Only when the focus fell back onto the page, not when the user went elsewhere.
        if (focused && !list.isAround(focused)) return
        const target = list.firstControl()
        if (target) target.forceActiveFocus()
    }
    // The first stop button, else (as a page with nothing booked) the first file's play area.
    function takeFirstFocus() {
        if (list.focusTaken || list.logic.body !== "list" || !list.logic.settled || !list.headerActive
                || !list.headerScheduled)
            return
        let target = null
        if (list.headerActive.count > 0) target = list.stopButton(0)
        else if (list.logic.firstRowFocus) target = list.firstRowPlay()
        else if (!list.logic.embedded) target = list.headerScheduled.itemAt(0)
        if (!target) return
        list.focusTaken = true
        target.forceActiveFocus()
    }

    clip: true
    leftMargin: 12
    rightMargin: 12
    topMargin: 24
    bottomMargin: 56
    spacing: 8
    cacheBuffer: 600
    boundsBehavior: Flickable.StopAtBounds
    model: list.logic.recordings
    reuseItems: true
    // Focus moves between the rows' own controls: the view never hands it to a current row itself.
    currentIndex: -1
    keyNavigationEnabled: false

    Connections {
        target: list.logic
        function onChanged() {
            Later.call(() => {
                list.takeFirstFocus()
                list.reseatIfLost()
            })
        }
    }
    onCountChanged: Later.call(() => list.takeFirstFocus())

    // The view's own components reach the list by id.
    // qmllint disable unqualified
    header: RecordingsListHeader {
        id: headerColumn
        // The header fills in after the rows (banners and bookings arrive on their own): a list
        // still showing its top keeps showing it, header included.
        property real shownHeight: 0
        width: list.width - list.leftMargin - list.rightMargin
        logic: list.logic
        Component.onCompleted: {
            list.headerActive = headerColumn.active
            list.headerScheduled = headerColumn.scheduled
        }
        onHeightChanged: {
            const atTop = list.contentY - list.originY <= headerColumn.shownHeight + 1
            headerColumn.shownHeight = headerColumn.height
            if (atTop) Later.call(() => list.positionViewAtBeginning())
        }
    }
    delegate: RecordingRow {
        required property int index
        width: list.width - list.leftMargin - list.rightMargin
        onPlay: list.logic.play(index)
        onToggleKeep: list.logic.toggleKeep(index)
        onRemove: list.logic.askDelete(index)
    }
    // qmllint enable unqualified
}
