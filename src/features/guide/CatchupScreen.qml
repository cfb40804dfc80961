pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Guide

// The catch-up page of one channel: a bar with the channel's name over "catch_up_tv", then the
// archived programmes by day, newest first, each row playing its programme from the provider's
// archive. A spinner while the schedule loads; an empty state when it failed or has nothing.
Rectangle {
    id: page
    objectName: "catchupScreen"

    required property CatchupScreenState catchup

    color: TarvoColors.bgPrimary
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Connections {
        target: page.catchup
        function onSnack(text: string) {
            snackText.text = text
            snack.visible = true
            snackTimer.restart()
        }
        // The first row of the first day takes the focus once the list is there.
        function onDaysChanged() { focusFirst.restart() }
    }
    Component.onCompleted: focusFirst.restart()
    // Whether the keyboard focus is on one of the cards (a reload rebuilds them).
    function holdsFocus(): bool {
        for (let item = page.Window.activeFocusItem; item && item !== page; item = item.parent)
            if (item.objectName.startsWith("catchupRow_")) return true
        return false
    }
    Timer {
        id: focusFirst
        interval: 0
        onTriggered: {
            const first = days.itemAt(0) as CatchupDayGroup
            if (first && !page.holdsFocus()) first.focusFirst()
            else if (!first && !back.activeFocus) back.forceActiveFocus()
        }
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 72
        color: TarvoColors.bgSecondary
        PageBackButton {
            id: back
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            anchors.left: back.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                objectName: "catchupChannelName"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.displaySmall
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                text: page.catchup.channelName
            }
            StyledText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                text: Strings.tr("catch_up_tv", Strings.revision)
            }
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        BusyIndicator {
            anchors.centerIn: parent
            visible: page.catchup.phase === "loading"
            running: visible
        }
        EmptyState {
            objectName: "catchupEmpty"
            anchors.centerIn: parent
            visible: page.catchup.phase === "failed" || page.catchup.phase === "empty"
            icon: "history_toggle_off"
            title: page.catchup.phase === "failed" ? Strings.tr("schedule_unavailable", Strings.revision)
                                                   : Strings.tr("catch_up_none_title", Strings.revision)
            message: page.catchup.phase === "empty" ? Strings.tr("catch_up_none_body", Strings.revision) : ""
        }
        Flickable {
            id: list
            objectName: "catchupList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            visible: page.catchup.phase === "ready"
            clip: true
            contentHeight: groups.implicitHeight + 56
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: groups
                width: list.width
                Repeater {
                    id: days
                    model: page.catchup.days
                    CatchupDayGroup {
                        required property int index
                        required property var modelData
                        width: groups.width
                        dayIndex: index
                        label: modelData.label
                        rows: modelData.rows
                        onPlay: (day, row) => page.catchup.playAt(day, row)
                    }
                }
            }
        }
    }

    Rectangle {
        id: snack
        objectName: "catchupSnack"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.lg
        width: Math.min(parent.width - 2 * TarvoSpacing.md, snackText.implicitWidth + 2 * TarvoSpacing.lg)
        height: 44
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
        StyledText {
            id: snackText
            anchors.centerIn: parent
            width: parent.width - 2 * TarvoSpacing.md
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            color: "white"
        }
        Timer { id: snackTimer; interval: 3000; onTriggered: snack.visible = false }
    }
}
