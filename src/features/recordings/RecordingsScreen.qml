pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Recordings

// The recordings: the disk banner above, then the running record-nows (stop), the booked rows
// (cancel) and the finished files (play, keep, delete). As a page it sits in RecordingsPage;
// embedded it is the live tab's recordings body. What each control does is RecordingsScreenState's.
FocusScope {
    id: screen
    objectName: "recordingsScreen"

    property bool embedded: false
    readonly property RecordingsScreenState logic: state
    // The control the live tab focuses when it enters the body.
    readonly property Item firstEntry: state.body === "list" ? list.firstControl() : null

    // The control that takes the focus when the focused one went (a booking that became a banner).
    function firstControl(): Item { return list.firstControl() }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    RecordingsScreenState {
        id: state
        embedded: screen.embedded
    }
    Component.onCompleted: Later.call(() => {
        state.refresh()
        list.takeFirstFocus()
    })

    Connections {
        target: state
        function onFocusAfterStop(activeRow: int) {
            Later.call(() => {
                const stopButton = activeRow >= 0 ? list.stopButton(activeRow) : null
                const target = stopButton ? stopButton : list.firstRowPlay()
                if (target) target.forceActiveFocus()
            })
        }
        function onSnack(text: string) {
            snack.text = text
            snackTimer.restart()
        }
    }

    Column {
        anchors.fill: parent
        RecordingsDiskBanner {
            x: 12
            width: parent.width - 24
            topPadding: 16
            logic: state
        }
        Item { width: 1; height: 12; visible: state.bannerKind !== "hidden" }
        Item {
            width: parent.width
            height: parent.height - y
            ManageSpinner {
                anchors.centerIn: parent
                visible: state.body === "loading"
            }
            EmptyState {
                objectName: "recordingsFailed"
                anchors.fill: parent
                visible: state.body === "error"
                icon: "error_outline"
                title: Strings.tr("recording_failed", Strings.revision)
            }
            Column {
                objectName: "recordingsEmpty"
                anchors.centerIn: parent
                visible: state.body === "empty"
                spacing: 12
                EmptyState {
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: "fiber_manual_record"
                    title: Strings.tr("no_recordings", Strings.revision)
                    message: Strings.tr("no_recordings_hint", Strings.revision)
                }
                RecordingsPcNote { anchors.horizontalCenter: parent.horizontalCenter }
            }
            RecordingsList {
                id: list
                anchors.fill: parent
                visible: state.body === "list"
                logic: state
            }
        }
    }

    Timer { id: snackTimer; interval: 3000 }
    Rectangle {
        objectName: "recordingsSnack"
        visible: snackTimer.running && snack.text !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(snack.implicitWidth + 32, parent.width - 32)
        height: 44
        radius: TarvoRadii.chip
        color: TarvoColors.bgTertiary
        StyledText {
            id: snack
            anchors.centerIn: parent
            width: parent.width - 32
            elide: Text.ElideRight
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyMedium
            color: "white"
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
