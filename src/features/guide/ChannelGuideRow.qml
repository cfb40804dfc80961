pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV

// One programme of the channel guide: start time, the NOW badge, the booking dot or the reminder
// bell, title, description, the times and, on air, its progress; the highlighted row that has
// not ended carries the action chips while the list has the highlight.
Rectangle {
    id: row

    property var entry: ({})
    property int rowIndex: 0
    property bool highlighted: false
    property bool paneActive: true
    property int chipIndex: 0
    readonly property bool showChips: row.highlighted && row.paneActive && row.entry.past !== true
                                      && (row.entry.chips || []).length > 0
    readonly property color strong: row.highlighted ? Qt.rgba(1, 1, 1, 0.92) : TarvoColors.textSecondary
    readonly property color weak: row.highlighted ? Qt.rgba(1, 1, 1, 0.85) : TarvoColors.textTertiary

    signal tapped()
    signal chipTapped(int chip)

    objectName: "channelGuideRow_" + rowIndex
    height: lines.implicitHeight + 20
    radius: 10
    color: highlighted ? Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, 0.92)
                       : Qt.rgba(1, 1, 1, 0.04)
    border.color: "white"
    border.width: highlighted && paneActive ? 2 : 0
    opacity: row.entry.past === true && !highlighted ? 0.45 : 1

    TapHandler { onTapped: row.tapped() }

    Column {
        id: lines
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8

        Item {
            width: parent.width
            height: 24
            StyledText {
                id: start
                anchors.left: parent.left
                width: 58
                horizontalAlignment: Text.AlignLeft
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyLarge
                font.weight: Font.Bold
                color: "white"
                text: row.entry.time || ""
            }
            Row {
                id: marks
                anchors.left: start.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    objectName: "channelGuideNow"
                    visible: row.entry.onAir === true
                    width: nowText.implicitWidth + 10
                    height: 18
                    radius: 4
                    color: TarvoColors.error
                    StyledText {
                        id: nowText
                        anchors.centerIn: parent
                        textStyle: TarvoType.labelSmall
                        font.weight: Font.Bold
                        color: "white"
                        text: Strings.tr("guide_now_badge", Strings.revision)
                    }
                }
                Rectangle {
                    objectName: "channelGuideBooked"
                    visible: row.entry.booked === true
                    anchors.verticalCenter: parent.verticalCenter
                    width: 9; height: 9; radius: 5
                    color: TarvoColors.error
                }
                TarvoIcon {
                    objectName: "channelGuideBell"
                    visible: row.entry.reminded === true
                    name: "notifications"
                    size: 16
                    color: row.highlighted ? "white" : TarvoColors.accentHover
                }
                StyledText {
                    width: 210
                    textStyle: TarvoType.bodyLarge
                    font.weight: Font.Bold
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    text: row.entry.title || ""
                }
            }
            StyledText {
                anchors.left: marks.right
                anchors.leftMargin: 12
                anchors.right: times.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.strong
                text: row.entry.description || ""
            }
            Row {
                id: times
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: TarvoType.bodyMedium
                    font.italic: true
                    color: row.weak
                    text: row.entry.times || ""
                }
                Rectangle {
                    objectName: "channelGuideProgress"
                    visible: row.entry.onAir === true
                    anchors.verticalCenter: parent.verticalCenter
                    width: 84
                    height: 5
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.25)
                    Rectangle {
                        width: parent.width * Math.max(0, row.entry.progress || 0)
                        height: parent.height
                        radius: 2
                        color: "white"
                    }
                }
            }
        }
        Row {
            visible: row.showChips
            anchors.left: parent.left
            anchors.leftMargin: 58
            spacing: 10
            Repeater {
                model: row.showChips ? row.entry.chips : []
                Rectangle {
                    id: chip
                    required property int index
                    required property string modelData
                    readonly property bool lit: chip.index === row.chipIndex
                    // The chip is its label's key.
                    readonly property string icon: modelData === "watch" ? "play_arrow"
                                                 : modelData === "channel_guide_chip_remind" ? "notifications"
                                                 : modelData === "cancel_reminder" ? "notifications_off"
                                                 : modelData === "channel_guide_chip_stop" ? "stop"
                                                 : modelData === "cancel" ? "cancel" : "fiber_manual_record"
                    objectName: "channelGuideChip_" + index
                    width: chipRow.implicitWidth + 24
                    height: 34
                    radius: 8
                    color: lit ? "white" : Qt.rgba(1, 1, 1, 0.16)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        TarvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.icon
                            size: 18
                            color: !chip.lit ? "white" : chip.modelData === "record_short" ? TarvoColors.error
                                                                                     : TarvoColors.accent
                        }
                        StyledText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: TarvoType.bodyMedium
                            font.weight: Font.Bold
                            color: chip.lit ? TarvoColors.bgPrimary : "white"
                            text: Strings.tr(chip.modelData, Strings.revision)
                        }
                    }
                    // Held alone, so the row's own tap (which picks the main chip) does not follow.
                    TapHandler {
                        gesturePolicy: TapHandler.WithinBounds
                        onTapped: row.chipTapped(chip.index)
                    }
                }
            }
        }
    }
}
