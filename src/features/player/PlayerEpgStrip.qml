import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Player

// The playing channel's programmes in the live row, one at a time: left and right browse them
// while it has focus, OK records, reminds or asks which (the action dialog).
FocusScope {
    id: strip
    objectName: "liveEpgStrip"
    required property LiveEpgStrip model
    // The dialog counts as a sheet over the player while it shows.
    property PlayerControlsState controls: null

    implicitHeight: box.implicitHeight
    activeFocusOnTab: true
    onActiveFocusChanged: if (strip.model) strip.model.focused = activeFocus

    Keys.onPressed: (event) => { event.accepted = strip.model ? strip.model.handleKey(event.key) : false }

    // The clock moves on: the programme on now and its progress follow.
    Timer {
        interval: 20000
        repeat: true
        running: true
        onTriggered: if (strip.model) strip.model.rebuild()
    }
    Connections {
        target: strip.model
        function onDialogRequested() { dialog.open() }
    }

    Rectangle {
        id: box
        objectName: "liveEpgStripBox"
        width: parent.width
        implicitHeight: row.implicitHeight + 16
        radius: 8
        color: (strip.model?.focused ?? false) ? Qt.rgba(TarvoColors.bgSecondary.r, TarvoColors.bgSecondary.g,
                                             TarvoColors.bgSecondary.b, 0.92) : "transparent"
        border.width: (strip.model?.focused ?? false) ? 2 : 0
        border.color: TarvoColors.accent
        Behavior on color { ColorAnimation { duration: 120 } }

        Row {
            id: row
            x: 10
            y: 8
            width: parent.width - 20
            spacing: 10

            TarvoIcon {
                visible: (strip.model?.focused ?? false)
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_left"
                size: 22
                color: (strip.model?.atFirst ?? false) ? TarvoColors.bgTertiary : TarvoColors.textSecondary
            }
            LiveBadge {
                visible: (strip.model?.onNow ?? false) || (strip.model?.count ?? 0) === 0
                anchors.verticalCenter: parent.verticalCenter
            }
            TarvoIcon {
                visible: !(strip.model?.onNow ?? false) && (strip.model?.count ?? 0) > 0
                anchors.verticalCenter: parent.verticalCenter
                name: "schedule"
                size: 18
                color: TarvoColors.textSecondary
            }
            StyledText {
                visible: (strip.model?.count ?? 0) === 0
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                color: "white"
                text: Strings.tr("live", Strings.revision)
            }
            Column {
                id: texts
                visible: (strip.model?.count ?? 0) > 0
                width: row.width - 100
                StyledText {
                    objectName: "liveEpgStripTitle"
                    width: parent.width
                    textStyle: TarvoType.bodyMedium
                    textFormat: Text.PlainText
                    font.weight: 600
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: (strip.model?.title ?? "")
                }
                Item { width: 1; height: 8 }
                StyledText {
                    objectName: "liveEpgStripTimes"
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    text: (strip.model?.timeText ?? "")
                }
                Item { width: 1; height: 5; visible: (strip.model?.progress ?? -1) >= 0 }
                Rectangle {
                    objectName: "liveEpgStripProgress"
                    visible: (strip.model?.progress ?? -1) >= 0
                    width: parent.width
                    height: 3
                    radius: 2
                    color: TarvoColors.bgTertiary
                    Rectangle {
                        width: parent.width * Math.max(0, (strip.model?.progress ?? -1))
                        height: parent.height
                        radius: 2
                        color: TarvoColors.accent
                    }
                }
                Item { width: 1; height: 4; visible: (strip.model?.infoText ?? "").length > 0 }
                Row {
                    visible: (strip.model?.infoText ?? "").length > 0
                    spacing: 5
                    Rectangle {
                        visible: (strip.model?.recDot ?? false)
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        radius: 6
                        color: TarvoColors.recordingChip
                    }
                    StyledText {
                        objectName: "liveEpgStripInfo"
                        textStyle: TarvoType.bodySmall
                        textFormat: Text.PlainText
                        color: (strip.model?.infoHint ?? false) ? TarvoColors.accent : TarvoColors.textSecondary
                        text: (strip.model?.infoText ?? "")
                    }
                }
            }
            TarvoIcon {
                visible: (strip.model?.focused ?? false)
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 22
                color: (strip.model?.atLast ?? false) ? TarvoColors.bgTertiary : TarvoColors.textSecondary
            }
        }
    }

    Popup {
        id: dialog
        objectName: "liveEpgStripDialog"
        property string chosen: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        width: Math.min(460, (parent ? parent.width : 460) - 48)
        padding: 24
        closePolicy: Popup.CloseOnEscape
        background: Rectangle { color: TarvoColors.bgSecondary; radius: 16 }
        onOpened: {
            chosen = ""
            if (strip.controls) strip.controls.beginModal()
            recordButton.forceActiveFocus()
        }
        onClosed: {
            if (strip.controls) strip.controls.endModal()
            if (strip.model) strip.model.dialogChosen(chosen)
            strip.forceActiveFocus()
        }
        function choose(id) {
            chosen = id
            close()
        }

        Column {
            width: parent.width
            spacing: 16
            StyledText {
                width: parent.width
                textStyle: TarvoType.titleMedium
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: (strip.model?.dialogTitle ?? "")
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
                text: (strip.model?.dialogContent ?? "")
            }
            Column {
                spacing: 4
                TarvoDialogButton {
                    id: recordButton
                    objectName: "liveEpgStripDialog_record"
                    label: Strings.tr("schedule_recording", Strings.revision)
                    KeyNavigation.down: remindButton
                    onPressed: dialog.choose("record")
                }
                TarvoDialogButton {
                    id: remindButton
                    objectName: "liveEpgStripDialog_remind"
                    label: Strings.tr("remind_me", Strings.revision)
                    KeyNavigation.up: recordButton
                    KeyNavigation.down: shareButton.visible ? shareButton : cancelButton
                    onPressed: dialog.choose("remind")
                }
                TarvoDialogButton {
                    id: shareButton
                    objectName: "liveEpgStripDialog_share"
                    visible: (strip.model?.canShare ?? false)
                    label: Strings.tr("share_to_friend", Strings.revision)
                    KeyNavigation.up: remindButton
                    KeyNavigation.down: cancelButton
                    onPressed: dialog.choose("share")
                }
                TarvoDialogButton {
                    id: cancelButton
                    objectName: "liveEpgStripDialog_cancel"
                    label: Strings.tr("cancel", Strings.revision)
                    KeyNavigation.up: shareButton.visible ? shareButton : remindButton
                    onPressed: dialog.choose("cancel")
                }
            }
        }
    }
}
