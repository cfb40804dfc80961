pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Guide

// The guide page of one channel: the channel and the highlighted programme at the top, seven day
// tabs, the chosen day's programmes with the action chips on the highlighted one, and the status
// line over the key hints. The page holds the one focus and hands every key to its state; taps
// reach the same actions. It fades in over 140 ms and out over 120 ms.
Rectangle {
    id: page
    objectName: "channelGuideScreen"

    required property ChannelGuideState guide
    readonly property int rowCount: page.guide.rows.count // qmllint disable type
    readonly property var head: page.guide.header

    // Fades out, then leaves the navigator (Escape, Back, the back arrow or the system's back).
    function close() {
        if (!fadeOut.running) fadeOut.start()
    }

    color: TarvoColors.bgPrimary
    focus: true
    opacity: 0
    Component.onCompleted: {
        fadeIn.start()
        forceActiveFocus()
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    RootNavigator.popGuard: function () {
        page.close()
        return false
    }

    NumberAnimation { id: fadeIn; target: page; property: "opacity"; to: 1; duration: 140 }
    SequentialAnimation {
        id: fadeOut
        ScriptAction { script: fadeIn.stop() }
        NumberAnimation { target: page; property: "opacity"; to: 0; duration: 120 }
        ScriptAction {
            script: {
                const nav = page.RootNavigator.navigator
                if (nav && page.RootNavigator.isCurrent) nav.pop()
            }
        }
    }

    Keys.onPressed: (event) => { event.accepted = page.guide.pressKey(event.key) }

    Connections {
        target: page.guide
        function onCloseRequested() { page.close() }
        function onListToTop() { list.contentY = list.originY }
        // Measured from the first tab: the left end, or the right end right to left.
        function onRevealDay(x: real) {
            const room = Math.max(0, strip.contentWidth - strip.width)
            const along = Math.max(0, Math.min(x, room))
            strip.contentX = strip.originX + (page.LayoutMirroring.enabled ? room - along : along)
        }
        function onRevealProgramme(y: real) {
            list.contentY = list.originY + Math.max(0, Math.min(y, list.contentHeight - list.height))
        }
    }

    Item {
        id: header
        objectName: "channelGuideHeader"
        x: 24
        y: 20
        width: parent.width - 48
        height: Math.max(62, info.implicitHeight)

        Rectangle {
            id: logoBox
            anchors.left: parent.left
            width: 104
            height: 62
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.06)
            clip: true
            Artwork {
                anchors.fill: parent
                url: page.guide.channelLogo
                icon: "live_tv"
                fit: Image.PreserveAspectCrop
                decodeWidth: 360
            }
        }
        Column {
            id: info
            anchors.left: logoBox.right
            anchors.leftMargin: 16
            anchors.right: clockColumn.left
            anchors.rightMargin: 16
            spacing: 4
            Row {
                width: parent.width
                spacing: 10
                StyledText {
                    objectName: "channelGuideName"
                    width: Math.min(implicitWidth, parent.width - (recDot.visible ? recDot.width + 10 : 0))
                    textStyle: TarvoType.titleLarge
                    font.weight: Font.ExtraBold
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    text: page.guide.channelName.toUpperCase()
                }
                Rectangle {
                    id: recDot
                    objectName: "channelGuideRecording"
                    visible: page.head.recording === true
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10; height: 10; radius: 5
                    color: TarvoColors.error
                }
            }
            StyledText {
                objectName: "channelGuideTitle"
                visible: text.length > 0
                width: parent.width
                textStyle: TarvoType.titleMedium
                font.weight: Font.Bold
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: TarvoColors.accent
                text: page.head.title || ""
            }
            StyledText {
                visible: text.length > 0
                width: parent.width
                textStyle: TarvoType.bodyMedium
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: TarvoColors.textSecondary
                text: page.head.description || ""
            }
        }
        Column {
            id: clockColumn
            anchors.right: parent.right
            StyledText {
                anchors.right: parent.right
                objectName: "channelGuideClock"
                textStyle: TarvoType.titleLarge
                font.italic: true
                color: "white"
                text: page.head.clock || ""
            }
            StyledText {
                anchors.right: parent.right
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                text: page.head.date || ""
            }
        }
    }

    ListView {
        id: strip
        objectName: "channelGuideDays"
        anchors.top: header.bottom
        anchors.topMargin: 16
        x: 24
        width: parent.width - 48
        height: 58
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.guide.dayTabs
        delegate: GuideDateTab {
            required property int index
            required property var modelData
            objectName: "channelGuideDay_" + index
            width: 110
            height: 58
            radius: 10
            first: Strings.tr(modelData.first, Strings.revision)
            second: modelData.second
            selected: index === page.guide.day
            chosenAlpha: 0.92
            idleAlpha: 0.06
            secondAlpha: selected ? 0.7 : 0.8
            ringed: selected && page.guide.daysActive
            onTapped: page.guide.tapDay(index)
        }
    }

    Item {
        id: body
        anchors.top: strip.bottom
        anchors.topMargin: 12
        anchors.bottom: hints.top
        anchors.bottomMargin: 8
        x: 24
        width: parent.width - 48

        BusyIndicator {
            anchors.centerIn: parent
            visible: page.guide.loading
            running: visible
        }
        StyledText {
            objectName: "channelGuideEmpty"
            anchors.centerIn: parent
            visible: !page.guide.loading && page.rowCount === 0
            textStyle: TarvoType.titleMedium
            color: TarvoColors.textTertiary
            text: page.guide.day === 0 ? Strings.tr("no_guide_data_for_channel", Strings.revision) : Strings.tr("nothing_listed_for_day", Strings.revision)
        }
        ListView {
            id: list
            objectName: "channelGuideList"
            anchors.fill: parent
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: page.guide.rows
            delegate: ChannelGuideRow {
                required property int index
                required property var model
                width: list.width
                entry: model
                rowIndex: index
                highlighted: index === page.guide.programmeIndex
                paneActive: !page.guide.daysActive
                chipIndex: page.guide.chipIndex
                onTapped: page.guide.tapProgramme(index)
                onChipTapped: (chip) => page.guide.tapChip(chip)
            }
        }
    }

    GuideHints {
        id: hints
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        tv: true
        boxedKeys: true
        message: page.guide.status
        pairs: page.guide.daysActive
               ? [["guide_key_left_right", "guide_hint_day"], ["guide_key_down", "guide_hint_schedule"],
                  ["guide_key_back", "close"]]
               : [["guide_key_up_down", "guide_hint_programme"], ["guide_key_left_right", "guide_hint_choose"],
                  ["guide_key_ok", "select"], ["guide_key_ch", "guide_hint_day"], ["guide_key_back", "close"]]
    }
}
