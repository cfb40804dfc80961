pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The preview's lines under the picture: the channel's name with its guide pill, the programme on
// now with the time left and its progress, then the coming schedule, walked by the keys through
// LivePreviewActions.
Column {
    id: info
    objectName: "livePreviewInfo"
    required property LivePreviewActions actions
    property bool compact: false
    // Where Up from the guide pill goes.
    property Item upTarget: null
    // Every key on the guide pill, for the arrow toward the channel column.
    signal pillKey(var event)

    function focusFirst() { FocusKit.moveFocusFirst([guidePill, scheduleBox]) }
    function focusSchedule() { scheduleBox.forceActiveFocus() }
    function resetSchedule() { scheduleList.contentY = 0 }
    function revealCursor() {
        const offset = info.actions.revealOffset(scheduleList.contentY, Math.max(0, scheduleList.contentHeight - scheduleList.height))
        if (offset >= 0) scheduleList.contentY = offset
    }

    spacing: 0

    Row {
        width: parent.width
        spacing: TarvoSpacing.sm
        ScrollingText {
            objectName: "livePreviewInfoName"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - guidePill.width - parent.spacing
            textStyle: info.compact ? TarvoType.titleLarge : TarvoType.displaySmall
            color: "white"
            text: info.actions.infoName
        }
        LivePill {
            id: guidePill
            objectName: "livePreviewGuidePill"
            anchors.verticalCenter: parent.verticalCenter
            icon: "calendar_month"
            label: Strings.tr("view_channel_epg", Strings.revision)
            onSelect: info.actions.openChannelGuide()
            Keys.onPressed: (e) => info.pillKey(e)
            Keys.onDownPressed: (e) => { e.accepted = true; FocusKit.moveFocusFirst([scheduleBox]) }
            Keys.onUpPressed: (e) => { e.accepted = FocusKit.moveFocus(info.upTarget) }
        }
    }

    Item { width: 1; height: info.compact ? 4 : 8; visible: guideText.visible || nowLine.visible }
    StyledText {
        id: guideText
        objectName: "livePreviewGuideUnavailable"
        visible: info.actions.guideUnavailable
        width: parent.width
        wrapMode: Text.Wrap
        maximumLineCount: 2
        textStyle: TarvoType.bodyMedium
        color: TarvoColors.textSecondary
        text: Strings.tr("guide_unavailable", Strings.revision)
    }
    Row {
        id: nowLine
        visible: info.actions.nowText !== ""
        width: parent.width
        spacing: TarvoSpacing.sm
        StyledText {
            objectName: "livePreviewNow"
            width: parent.width - remaining.implicitWidth - parent.spacing
            wrapMode: Text.Wrap
            maximumLineCount: info.compact ? 2 : 4
            elide: Text.ElideRight
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyLarge
            color: "white"
            text: info.actions.nowText
        }
        StyledText {
            id: remaining
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textSecondary
            text: info.actions.remainingText
        }
    }
    Item { width: 1; height: 6; visible: progressBar.visible }
    Rectangle {
        id: progressBar
        visible: info.actions.nowText !== "" && info.actions.progress >= 0
        width: parent.width
        height: 3
        radius: 1.5
        color: TarvoColors.bgTertiary
        Rectangle { anchors.left: parent.left; width: parent.width * Math.max(0, info.actions.progress); height: parent.height; radius: 1.5; color: TarvoColors.accent }
    }

    Item { width: 1; height: info.compact ? 6 : 8; visible: scheduleBox.visible }
    // A plain item, not a scope: focus resting on a scope counts as held by no control.
    Item {
        id: scheduleBox
        objectName: "livePreviewSchedule"
        visible: info.actions.scheduleCount > 0
        width: parent.width
        height: info.actions.rowHeight * info.actions.visibleRows
        activeFocusOnTab: visible
        onActiveFocusChanged: if (activeFocus) {
            info.revealCursor()
            FocusKit.reveal(scheduleBox)
        }
        Keys.onPressed: (e) => {
            // Left means toward the channel column, which is on the right when mirrored.
            const mirrored = Strings.isRightToLeft
            const key = !mirrored ? e.key : e.key === Qt.Key_Left ? Qt.Key_Right : e.key === Qt.Key_Right ? Qt.Key_Left : e.key
            const result = info.actions.scheduleKey(key, e.isAutoRepeat)
            if (result === LivePreviewActions.NotHandled) return
            e.accepted = true
            if (result === LivePreviewActions.ToPill) guidePill.forceActiveFocus()
            else info.revealCursor()
        }
        ListView {
            id: scheduleList
            anchors.fill: parent
            clip: true
            interactive: false
            model: info.actions.schedule
            delegate: Rectangle {
                id: scheduleRow
                required property int index
                required property string time
                required property string title
                width: scheduleList.width
                height: info.actions.rowHeight
                radius: 4
                color: scheduleBox.activeFocus && scheduleRow.index === info.actions.cursor ? TarvoColors.bgTertiary : "transparent"
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    spacing: 8
                    StyledText {
                        width: 58
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.accent
                        text: scheduleRow.time
                    }
                    StyledText {
                        width: parent.width - 58 - 8 - 4
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                        textStyle: TarvoType.bodySmall
                        color: "white"
                        text: scheduleRow.title
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        scheduleBox.forceActiveFocus()
                        info.actions.clickRow(scheduleRow.index)
                    }
                }
            }
        }
    }
}
