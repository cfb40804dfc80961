pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Guide

// The time-by-channel guide: logos down the side, eight hours across, one painted row per
// channel and the cursor the keys move. Its behaviour is the EpgGridState it is given; this file
// lays it out, animates the scroll requests and shows the sheet, the confirmation and messages.
// An arrow the grid does not use is left to the host (`keyUnused`).
FocusScope {
    id: screen
    objectName: "epgGridScreen"

    required property EpgGridState grid
    property bool autofocus: false
    // The item holding the keyboard focus of the grid.
    readonly property Item gridFocus: focusArea
    readonly property ListView rowList: rows
    property real timeOffset: 0
    property var sheetSession: null
    property var confirmSession: null

    signal keyUnused(int key)

    function takeFocus() { focusArea.forceActiveFocus() }
    function openSheet(sheet) {
        const session = TvKeyboard.openView(screen, Qt.resolvedUrl("ProgrammeDetailSheet.qml"), {
            objectName: "programmeDetailSheet", details: sheet })
        const view = session ? session.view as ProgrammeDetailSheet : null
        if (!view) return
        view.action.connect(name => screen.grid.sheetAction(name))
        session.closed.connect(() => {
            if (!screen) return
            screen.sheetSession = null
            screen.grid.sheetClosed()
        })
        screen.sheetSession = session
    }
    function openConfirm(channelName, title) {
        const session = TvKeyboard.openView(screen, Qt.resolvedUrl("RecordConfirmDialog.qml"), {
            objectName: "recordConfirm", channelName: channelName, programmeTitle: title })
        const view = session ? session.view as RecordConfirmDialog : null
        if (!view) {
            screen.grid.answerConfirm(false)
            return
        }
        let answered = false
        view.answered.connect(yes => {
            answered = true
            screen.grid.answerConfirm(yes)
        })
        session.closed.connect(() => {
            if (!screen) return
            if (!answered) screen.grid.answerConfirm(false)
            screen.confirmSession = null
            screen.takeFocus()
        })
        screen.confirmSession = session
    }

    // Focus insistence of an autofocused grid: a few tries over the first second.
    property int focusTry: 0
    readonly property var focusDelays: [0, 90, 250, 500, 800]
    Timer {
        id: insist
        interval: screen.focusDelays[0]
        onTriggered: {
            if (!focusArea.activeFocus) screen.takeFocus()
            screen.focusTry += 1
            if (screen.focusTry < screen.focusDelays.length) {
                interval = screen.focusDelays[screen.focusTry]
                start()
            }
        }
    }
    Component.onCompleted: {
        if (screen.autofocus && screen.grid.count > 0) insist.start()
    }
    Connections {
        target: screen.grid
        function onListChanged() {
            if (screen.autofocus && screen.grid.count > 0 && screen.focusTry === 0 && !insist.running) insist.start()
        }
        function onScrollTimeRequested(x) {
            timeAnim.stop()
            timeAnim.to = x
            timeAnim.start()
        }
        function onScrollRowsRequested(y, animated) {
            rowsAnim.stop()
            const target = Math.max(0, Math.min(y, rows.contentHeight - rows.height))
            if (animated) {
                rowsAnim.to = target
                rowsAnim.start()
            } else {
                rows.contentY = target
            }
        }
        function onDetailsRequested(sheet) { screen.openSheet(sheet) }
        function onCloseDetailsRequested() { if (screen.sheetSession) screen.sheetSession.close() }
        function onConfirmRecordRequested(channelName, programmeTitle) { screen.openConfirm(channelName, programmeTitle) }
        function onFocusRequested() { screen.takeFocus() }
    }
    NumberAnimation { id: timeAnim; target: screen; property: "timeOffset"; duration: 160; easing.type: Easing.OutCubic }
    NumberAnimation { id: rowsAnim; target: rows; property: "contentY"; duration: 160; easing.type: Easing.OutCubic }
    onTimeOffsetChanged: grid.setTimeView(timeOffset, timeArea.width)

    // The time axis runs left to right in every language.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    StyledText {
        id: spinner
        objectName: "epgGridLoading"
        anchors.centerIn: parent
        visible: screen.grid.status === EpgGridState.Loading
        textStyle: TarvoType.titleLarge
        color: TarvoColors.accent
        text: "\u25CC"
        RotationAnimation on rotation { running: spinner.visible; loops: Animation.Infinite; from: 0; to: 360; duration: 900 }
    }
    EmptyState {
        objectName: "epgGridEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width, 480)
        visible: screen.grid.status === EpgGridState.Failed || screen.grid.status === EpgGridState.Empty
        icon: screen.grid.status === EpgGridState.Failed ? "error_outline" : "grid_view"
        title: screen.grid.status === EpgGridState.Failed ? Strings.tr("couldnt_load_guide", Strings.revision) : Strings.tr("no_channels_here", Strings.revision)
    }

    Rectangle {
        id: banner
        objectName: "epgGridBanner"
        visible: screen.grid.status === EpgGridState.Showing && screen.grid.guideUnavailable
        width: parent.width
        height: visible ? 32 : 0
        color: TarvoColors.bgSecondary
        StyledText {
            anchors.fill: parent
            anchors.leftMargin: TarvoSpacing.lg
            anchors.rightMargin: TarvoSpacing.lg
            verticalAlignment: Text.AlignVCenter
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            text: Strings.tr("guide_unavailable", Strings.revision)
        }
    }

    Item {
        id: focusArea
        objectName: "epgGridFocus"
        anchors.top: banner.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: screen.grid.status === EpgGridState.Showing
        focus: true
        Keys.onPressed: (event) => {
            if (screen.grid.handleKey(event.key)) {
                event.accepted = true
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down
                       || event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                screen.keyUnused(event.key)
            }
        }

        // The ruler: a blank head cell over the logos, then a label every half hour.
        Item {
            id: ruler
            width: parent.width
            height: screen.grid.rulerHeight
            Item {
                id: timeArea
                x: screen.grid.logoColumnWidth
                width: parent.width - x
                height: parent.height
                clip: true
                onWidthChanged: screen.grid.setTimeView(screen.timeOffset, width)
                Repeater {
                    model: screen.grid.rulerLabels
                    StyledText {
                        required property int index
                        required property string modelData
                        x: index * screen.grid.slotWidth + 4 - screen.timeOffset
                        height: timeArea.height
                        verticalAlignment: Text.AlignVCenter
                        textStyle: TarvoType.bodySmall
                        font.weight: Font.Medium
                        color: TarvoColors.textTertiary
                        text: modelData
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "epgGridRows"
            anchors.top: ruler.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: screen.grid.channels
            reuseItems: true
            cacheBuffer: screen.grid.rowHeight * 2
            boundsBehavior: Flickable.StopAtBounds
            interactive: true
            keyNavigationEnabled: false
            onContentYChanged: screen.grid.setRowsView(contentY, height)
            onHeightChanged: screen.grid.setRowsView(contentY, height)
            delegate: Item {
                id: line
                required property int index
                required property string name
                required property string logo
                required property bool plate
                width: rows.width
                height: screen.grid.rowHeight

                EpgLogoCell {
                    width: screen.grid.logoColumnWidth
                    height: parent.height
                    name: line.name
                    logo: line.logo
                    plate: line.plate
                    current: line.index === screen.grid.cursorRow
                }
                Item {
                    x: screen.grid.logoColumnWidth
                    width: parent.width - x
                    height: parent.height
                    clip: true
                    EpgRowItem {
                        objectName: "epgRow" + line.index
                        x: -screen.timeOffset
                        width: screen.grid.gridWidth
                        height: parent.height
                        grid: screen.grid
                        row: line.index
                        font: TarvoType.bodySmall.font
                        liveColor: TarvoColors.accent
                        pastColor: TarvoColors.bgSecondary
                        comingColor: TarvoColors.bgTertiary
                        dimTextColor: TarvoColors.textTertiary
                        nowLineColor: TarvoColors.error
                        ruleColor: TarvoColors.menuDivider
                        noDataText: Strings.tr("no_guide_data", Strings.revision)
                    }
                }
            }
        }
        // Sideways scrolling by mouse wheel (with Shift, or a sideways wheel) and by dragging.
        WheelHandler {
            target: null
            orientation: Qt.Horizontal
            onWheel: (event) => {
                const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                timeAnim.stop()
                screen.timeOffset = Math.max(0, Math.min(screen.grid.gridWidth - timeArea.width,
                                                         screen.timeOffset - delta / 2))
            }
        }
    }

    Rectangle {
        objectName: "epgGridMessage"
        visible: screen.grid.message !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xl
        width: Math.min(parent.width - 2 * TarvoSpacing.xl, messageText.implicitWidth + 2 * TarvoSpacing.lg)
        height: messageText.implicitHeight + 2 * TarvoSpacing.md
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
        StyledText {
            id: messageText
            anchors.centerIn: parent
            width: parent.width - 2 * TarvoSpacing.lg
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "white"
            text: screen.grid.message
        }
    }
}
