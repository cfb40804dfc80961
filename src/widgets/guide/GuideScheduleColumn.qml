pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvoTV

// The schedule of the shown channel for the chosen day, with the focused row's action chips.
Column {
    id: column
    property string channelTitle: ""
    property string dayLine: ""
    property int day: 0
    property string scheduleState: "ready"
    property var programmes: null // roles: time, title, description, timing, booked, reminded, chips
    readonly property int programmeCount: programmes ? programmes.count : 0
    property int focusedIndex: -1
    property int focusedAction: 0
    property bool touch: false
    // Once for the column, as the channel column's: not a Qt.rgba of its own in every row.
    readonly property color focusFill: TarvoColors.withAlpha(TarvoColors.accent, 0.92)
    signal rowTapped(int index)
    signal chipTapped(int index)
    // The focused row stays in view as it moves (the list scrolls only when it would leave it).
    onFocusedIndexChanged: if (focusedIndex >= 0) progList.positionViewAtIndex(focusedIndex, ListView.Contain)

    StyledText {
        width: parent.width
        // On the reading side: a text aligns by its own direction, so right to left a Latin
        // name (and a line without a width) stayed at the left.
        horizontalAlignment: Text.AlignLeft
        textStyle: TarvoType.titleMedium
        font.weight: Font.Bold
        color: "white"
        elide: Text.ElideRight
        text: column.channelTitle
    }
    StyledText {
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        textStyle: TarvoType.bodySmall
        color: Qt.rgba(1, 1, 1, 0.7)
        text: column.dayLine
        bottomPadding: 10
    }
    BusyIndicator {
        visible: column.scheduleState === "loading"
        running: visible
        width: 28; height: 28
    }
    StyledText {
        objectName: "guideScheduleEmpty"
        visible: column.scheduleState === "failed" || (column.scheduleState === "ready" && column.programmeCount === 0)
        width: parent.width
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        textStyle: TarvoType.bodyMedium
        color: Qt.rgba(1, 1, 1, 0.7)
        text: column.scheduleState === "failed" ? Strings.tr("no_guide_data", Strings.revision)
            : column.day === 0 ? Strings.tr("guide_provider_has_no_guide", Strings.revision)
            : Strings.tr("no_guide_data_for_day", Strings.revision)
    }
    ListView {
        id: progList
        visible: column.scheduleState === "ready" && column.programmeCount > 0
        width: parent.width
        height: column.height - y
        clip: true
        spacing: 2
        // No rows made beyond the view: a step to the next channel changes every row it holds.
        cacheBuffer: 0
        model: column.programmes
        // The row's texts are the C++ item's properties ("time", "title", "description").
        delegate: GuideProgrammeRowItem {
            id: progRow
            required property int index
            required property int timing
            required property bool booked
            required property bool reminded
            required property var chips
            // Texts of scripts that need no shaping are laid out without it (a step between
            // channels lays out every row's title and description again).
            required property bool plainScript
            readonly property bool hasFocus: progRow.index === column.focusedIndex
            readonly property bool current: progRow.timing === 1
            objectName: "guideProgramme_" + progRow.index
            width: progList.width
            height: body.implicitHeight + 16
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: progRow.hasFocus ? column.focusFill : "transparent"
                border.color: "white"
                border.width: progRow.hasFocus ? 2 : 0
            }
            Row {
                id: body
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 6
                Rectangle {
                    id: bookedDot
                    visible: progRow.booked
                    y: 5
                    width: 11; height: 11; radius: 6
                    color: TarvoColors.error
                }
                TarvoIcon {
                    id: bell
                    visible: progRow.reminded && progRow.timing === 2
                    name: "notifications_active"
                    size: 16
                    color: "white"
                }
                StyledText {
                    width: 50
                    textStyle: TarvoType.bodyMedium
                    // Digits and a colon (and AM or PM).
                    font.preferShaping: false
                    horizontalAlignment: Text.AlignLeft
                    font.weight: progRow.current ? Font.Bold : Font.Normal
                    color: progRow.current || progRow.hasFocus ? "white" : Qt.rgba(1, 1, 1, 0.7)
                    text: progRow.time
                }
                Column {
                    // What the items before it leave (not `x`: right to left, x follows the width).
                    width: body.width - 50 - body.spacing - (bookedDot.visible ? bookedDot.width + body.spacing : 0)
                           - (bell.visible ? bell.width + body.spacing : 0)
                    spacing: 2
                    StyledText {
                        width: parent.width
                        textStyle: TarvoType.bodyMedium
                        font.preferShaping: !progRow.plainScript
                        font.weight: progRow.current ? Font.Bold : Font.Normal
                        horizontalAlignment: Text.AlignLeft
                        color: progRow.current || progRow.hasFocus ? "white" : Qt.rgba(1, 1, 1, 0.85)
                        elide: Text.ElideRight
                        text: progRow.title
                    }
                    StyledText {
                        // The rows' descriptions come trimmed.
                        visible: progRow.hasDescription
                        width: parent.width
                        textStyle: TarvoType.bodySmall
                        font.preferShaping: !progRow.plainScript
                        horizontalAlignment: Text.AlignLeft
                        color: Qt.rgba(1, 1, 1, 0.6)
                        // One line needs no line breaking: only the focused row wraps to its second.
                        wrapMode: progRow.hasFocus ? Text.Wrap : Text.NoWrap
                        maximumLineCount: progRow.hasFocus ? 2 : 1
                        elide: Text.ElideRight
                        text: progRow.description
                    }
                    Row {
                        visible: progRow.hasFocus && progRow.timing !== 0
                        // Anchored, not left at x 0: right to left the chips start at the right edge.
                        anchors.left: parent.left
                        topPadding: 4
                        spacing: 8
                        Repeater {
                            model: progRow.hasFocus ? (progRow.chips || []).length : 0
                            Rectangle {
                                id: chip
                                required property int index
                                readonly property bool lit: chip.index === column.focusedAction
                                objectName: "guideChip_" + chip.index
                                width: chipLabel.implicitWidth + 16
                                height: chipLabel.implicitHeight + 8
                                radius: 4
                                color: lit ? "white" : Qt.rgba(1, 1, 1, 0.14)
                                border.color: lit ? "white" : Qt.rgba(1, 1, 1, 0.35)
                                border.width: lit ? 1.5 : 1
                                StyledText {
                                    id: chipLabel
                                    anchors.centerIn: parent
                                    textStyle: TarvoType.labelSmall
                                    font.weight: Font.Bold
                                    color: chip.lit ? TarvoColors.guideChipInk : "white"
                                    text: progRow.chips[chip.index]
                                }
                                TapHandler {
                                    enabled: column.touch
                                    margin: 7
                                    onTapped: column.chipTapped(chip.index)
                                }
                            }
                        }
                    }
                }
            }
            TapHandler { enabled: column.touch; onTapped: column.rowTapped(progRow.index) }
        }
    }
}
