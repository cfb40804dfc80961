pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Recordings

// The schedule sheet over the screen that opened it: the start stepper and day chip, the length
// chips or a custom end, the notes and the Schedule button. Escape, Back or a tap above close it;
// a booking closes it when the recorder answered.
FocusScope {
    id: page
    objectName: "scheduleSheet"

    required property ScheduleSheetState logic

    function close() {
        const nav = page.RootNavigator.navigator
        if (nav && nav.currentPage === page) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            page.close()
        }
    }
    Component.onCompleted: Later.call(() => startPlus.forceActiveFocus())

    Connections {
        target: page.logic
        function onCloseRequested() { page.close() }
    }

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; onClicked: page.close() }
    }
    Rectangle {
        id: panel
        width: Math.min(parent.width, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        height: Math.min(rows.implicitHeight + 48, page.height)
        y: page.height - height
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        HeldOkGuard {
            anchors.fill: parent
            DpadRescue {
                anchors.fill: parent
                focus: true
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 24
                    contentHeight: rows.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: rows
                        width: parent.width
                        spacing: 12
                        StyledText {
                            width: parent.width
                            text: Strings.tr("schedule_recording", Strings.revision)
                            textStyle: TarvoType.titleLarge
                            color: "white"
                            horizontalAlignment: Text.AlignLeft
                        }
                        StyledText {
                            objectName: "scheduleChannel"
                            width: parent.width
                            text: page.logic.channelName
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodyMedium
                            color: TarvoColors.textSecondary
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                        StyledText {
                            width: parent.width
                            text: Strings.tr("starts_at", Strings.revision)
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.textTertiary
                            horizontalAlignment: Text.AlignLeft
                        }
                        Row {
                            // Anchored, so that right to left it starts at the right.
                            anchors.left: parent.left
                            spacing: 16
                            Row {
                                spacing: 8
                                ScheduleRoundButton {
                                    objectName: "scheduleStartMinus"
                                    icon: "remove"
                                    onSelect: page.logic.moveStart(-1)
                                }
                                StyledText {
                                    objectName: "scheduleStart"
                                    width: 96
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: page.logic.startText
                                    textStyle: TarvoType.titleLarge
                                    color: "white"
                                    horizontalAlignment: Text.AlignHCenter
                                }
                                ScheduleRoundButton {
                                    id: startPlus
                                    objectName: "scheduleStartPlus"
                                    icon: "add"
                                    onSelect: page.logic.moveStart(1)
                                }
                            }
                            ScheduleChip {
                                objectName: "scheduleDay"
                                anchors.verticalCenter: parent.verticalCenter
                                caption: page.logic.tomorrow ? Strings.tr("tomorrow", Strings.revision) : Strings.tr("today", Strings.revision)
                                chosen: page.logic.tomorrow
                                onSelect: page.logic.toggleDay()
                            }
                        }
                        StyledText {
                            objectName: "scheduleInPast"
                            visible: page.logic.inPast
                            width: parent.width
                            text: Strings.tr("time_in_past", Strings.revision)
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.error
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignLeft
                        }
                        StyledText {
                            width: parent.width
                            text: Strings.tr("record_for", Strings.revision)
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.textTertiary
                            horizontalAlignment: Text.AlignLeft
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: page.logic.chips
                                delegate: ScheduleChip {
                                    required property int seconds
                                    required property string label
                                    required property bool selected
                                    objectName: "scheduleChip" + seconds
                                    caption: label
                                    chosen: selected
                                    onSelect: page.logic.chooseLength(seconds)
                                }
                            }
                            ScheduleChip {
                                objectName: "scheduleCustom"
                                caption: Strings.tr("custom", Strings.revision)
                                chosen: page.logic.customLength
                                onSelect: page.logic.chooseCustom()
                            }
                        }
                        Row {
                            anchors.left: parent.left
                            visible: page.logic.customLength
                            spacing: 8
                            StyledText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Strings.tr("ends_at", Strings.revision) + "   "
                                textStyle: TarvoType.bodyMedium
                                color: TarvoColors.textSecondary
                            }
                            ScheduleRoundButton {
                                objectName: "scheduleEndMinus"
                                icon: "remove"
                                onSelect: page.logic.moveEnd(-1)
                            }
                            StyledText {
                                objectName: "scheduleEnd"
                                width: 96
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.logic.endText
                                textStyle: TarvoType.titleLarge
                                color: "white"
                                horizontalAlignment: Text.AlignHCenter
                            }
                            ScheduleRoundButton {
                                objectName: "scheduleEndPlus"
                                icon: "add"
                                onSelect: page.logic.moveEnd(1)
                            }
                            StyledText {
                                objectName: "scheduleLength"
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.logic.lengthText
                                textFormat: Text.PlainText
                                textStyle: TarvoType.bodyMedium
                                color: TarvoColors.textTertiary
                            }
                        }
                        ScheduleNote {
                            objectName: "scheduleStorage"
                            width: parent.width
                            icon: page.logic.storageIcon
                            text: page.logic.storageText
                            warns: page.logic.storageWarns
                        }
                        ScheduleNote {
                            objectName: "scheduleClash"
                            visible: page.logic.clashText !== ""
                            width: parent.width
                            icon: "warning_amber"
                            text: page.logic.clashText
                            warns: true
                        }
                        ScheduleNote {
                            width: parent.width
                            icon: "desktop_windows"
                            text: Strings.tr("desktop_recording_needs_app", Strings.revision)
                        }
                        TarvoFocusable {
                            id: submit
                            objectName: "scheduleSubmit"
                            width: parent.width
                            borderRadius: TarvoRadii.pill
                            onSelect: page.logic.submit()
                            Rectangle {
                                width: submit.width
                                implicitHeight: 48
                                radius: TarvoRadii.pill
                                color: page.logic.submitLooksEnabled ? TarvoColors.accent : TarvoColors.bgTertiary
                                StyledText {
                                    anchors.centerIn: parent
                                    text: Strings.tr("schedule", Strings.revision)
                                    textStyle: TarvoType.bodyLarge
                                    font.weight: Font.DemiBold
                                    color: page.logic.submitLooksEnabled ? "white" : TarvoColors.textTertiary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
