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
    onActiveFocusChanged: strip.model.focused = activeFocus

    Keys.onPressed: (event) => { event.accepted = strip.model.handleKey(event.key) }

    // The clock moves on: the programme on now and its progress follow.
    Timer {
        interval: 20000
        repeat: true
        running: true
        onTriggered: strip.model.rebuild()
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
        color: strip.model.focused ? Qt.rgba(TarvoColors.bgSecondary.r, TarvoColors.bgSecondary.g,
                                             TarvoColors.bgSecondary.b, 0.92) : "transparent"
        border.width: strip.model.focused ? 2 : 0
        border.color: TarvoColors.accent
        Behavior on color { ColorAnimation { duration: 120 } }

        Row {
            id: row
            x: 10
            y: 8
            width: parent.width - 20
            spacing: 10

            TarvoIcon {
                visible: strip.model.focused
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_left"
                size: 22
                color: strip.model.atFirst ? TarvoColors.bgTertiary : TarvoColors.textSecondary
            }
            LiveBadge {
                visible: strip.model.onNow || strip.model.count === 0
                anchors.verticalCenter: parent.verticalCenter
            }
            TarvoIcon {
                visible: !strip.model.onNow && strip.model.count > 0
                anchors.verticalCenter: parent.verticalCenter
                name: "schedule"
                size: 18
                color: TarvoColors.textSecondary
            }
            StyledText {
                visible: strip.model.count === 0
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                color: "white"
                text: Strings.tr("live") // qmllint disable type
            }
            Column {
                id: texts
                visible: strip.model.count > 0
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
                    text: strip.model.title
                }
                Item { width: 1; height: 8 }
                StyledText {
                    objectName: "liveEpgStripTimes"
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    text: strip.model.timeText
                }
                Item { width: 1; height: 5; visible: strip.model.progress >= 0 }
                Rectangle {
                    objectName: "liveEpgStripProgress"
                    visible: strip.model.progress >= 0
                    width: parent.width
                    height: 3
                    radius: 2
                    color: TarvoColors.bgTertiary
                    Rectangle {
                        width: parent.width * Math.max(0, strip.model.progress)
                        height: parent.height
                        radius: 2
                        color: TarvoColors.accent
                    }
                }
                Item { width: 1; height: 4; visible: strip.model.infoText.length > 0 }
                Row {
                    visible: strip.model.infoText.length > 0
                    spacing: 5
                    Rectangle {
                        visible: strip.model.recDot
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
                        color: strip.model.infoHint ? TarvoColors.accent : TarvoColors.textSecondary
                        text: strip.model.infoText
                    }
                }
            }
            TarvoIcon {
                visible: strip.model.focused
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 22
                color: strip.model.atLast ? TarvoColors.bgTertiary : TarvoColors.textSecondary
            }
        }
    }

    Popup {
        id: dialog
        objectName: "liveEpgStripDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        width: Math.min(460, (parent ? parent.width : 460) - 48)
        padding: 24
        closePolicy: Popup.CloseOnEscape
        background: Rectangle { color: TarvoColors.bgSecondary; radius: 16 }
        property string chosen: ""
        onOpened: {
            chosen = ""
            if (strip.controls) strip.controls.beginModal()
            buttons.itemAt(0).forceActiveFocus()
        }
        onClosed: {
            if (strip.controls) strip.controls.endModal()
            strip.model.dialogChosen(chosen)
            strip.forceActiveFocus()
        }

        contentItem: Column {
            spacing: 16
            StyledText {
                width: parent.width
                textStyle: TarvoType.titleMedium
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: strip.model.dialogTitle
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
                text: strip.model.dialogContent
            }
            Column {
                width: parent.width
                spacing: 4
                Repeater {
                    id: buttons
                    model: strip.model.dialogButtons
                    TarvoDialogButton {
                        id: choice
                        required property var modelData
                        required property int index
                        objectName: "liveEpgStripDialog_" + modelData.id
                        label: modelData.label
                        KeyNavigation.up: index > 0 ? buttons.itemAt(index - 1) : null
                        KeyNavigation.down: index + 1 < buttons.count ? buttons.itemAt(index + 1) : null
                        onPressed: { dialog.chosen = choice.modelData.id; dialog.close() }
                    }
                }
            }
        }
    }
}
