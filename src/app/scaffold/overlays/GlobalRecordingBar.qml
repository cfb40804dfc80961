pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.App

// The bar of running recordings; the scaffold pins it to the bottom of the tab content and selects
// the Live tab on showLive(). It takes no space while nothing records.
Item {
    id: bar
    signal showLive()
    // An object with showSnack(text) (the scaffold's overlays); none shows nothing.
    property var snackHost: null
    readonly property RecordingBarState state: barState

    implicitHeight: barState.shown ? 44 : 0
    height: implicitHeight
    visible: barState.shown

    RecordingBarState {
        id: barState
        onShowLiveRequested: bar.showLive()
        onSnackRequested: (text) => { if (bar.snackHost) bar.snackHost.showSnack(text) }
    }

    ListView {
        anchors.fill: parent
        anchors.leftMargin: TarvoSpacing.md; anchors.rightMargin: TarvoSpacing.md; anchors.topMargin: TarvoSpacing.xs; anchors.bottomMargin: TarvoSpacing.xs
        orientation: ListView.Horizontal
        spacing: TarvoSpacing.sm
        model: barState.chips
        delegate: TarvoFocusable {
            id: chip
            required property string title
            required property string elapsed
            required property int index
            objectName: "recordingChip" + index
            showRing: true
            borderRadius: 18
            onSelect: barState.openSheet(index)
            Rectangle {
                implicitWidth: chipRow.implicitWidth + 24
                implicitHeight: 36
                radius: 18
                color: TarvoColors.recordingChip
                border.color: TarvoColors.withAlpha(TarvoColors.error, 0.55)
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle { width: 13; height: 13; radius: 6.5; color: TarvoColors.error; anchors.verticalCenter: parent.verticalCenter }
                    StyledText { text: chip.title; color: "white"; font.weight: 600; elide: Text.ElideRight; width: Math.min(implicitWidth, 260) }
                    StyledText { visible: chip.elapsed !== ""; text: "· " + chip.elapsed; color: TarvoColors.error; font.weight: 700 }
                }
            }
        }
    }

    // The sheet of the selected chip and the line-taken dialog live in the window's overlay layer.
    Item {
        parent: bar.Window.window ? bar.Window.window.contentItem : bar
        anchors.fill: parent
        visible: barState.sheetVisible || barState.lineDialogVisible
        z: 1000
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: { barState.closeSheet(); barState.lineDialogDismiss() } }
        Rectangle {
            visible: barState.sheetVisible
            anchors.bottom: parent.bottom
            width: parent.width
            height: sheetColumn.implicitHeight + 32
            color: TarvoColors.bgSecondary
            Column {
                id: sheetColumn
                anchors.fill: parent; anchors.margins: TarvoSpacing.lg
                spacing: TarvoSpacing.sm
                StyledText { width: parent.width; text: barState.sheetHeading; textStyle: TarvoType.titleMedium; elide: Text.ElideRight }
                TarvoDialogButton { visible: barState.sheetCanWatch; label: Strings.tr("watch", Strings.revision); onPressed: barState.watchSelected() }
                TarvoDialogButton { label: Strings.tr("stop_recording", Strings.revision); destructive: true; onPressed: barState.stopSelected() }
            }
        }
        Rectangle {
            visible: barState.lineDialogVisible
            anchors.centerIn: parent
            width: Math.min(460, parent.width - 32)
            height: lineColumn.implicitHeight + 48
            radius: TarvoRadii.popup
            color: TarvoColors.bgSecondary
            Column {
                id: lineColumn
                anchors.fill: parent; anchors.margins: TarvoSpacing.xl
                spacing: TarvoSpacing.md
                StyledText { width: parent.width; text: Strings.tr("recording_took_line_title", Strings.revision); textStyle: TarvoType.titleLarge }
                StyledText { width: parent.width; text: barState.lineDialogBody; wrapMode: Text.WordWrap; color: TarvoColors.textSecondary }
                Row {
                    spacing: TarvoSpacing.sm
                    TarvoDialogButton { visible: barState.lineDialogCanWatch; label: Strings.tr("watch", Strings.revision); onPressed: barState.lineDialogWatch() }
                    TarvoDialogButton { label: Strings.tr("dismiss", Strings.revision); onPressed: barState.lineDialogDismiss() }
                }
            }
        }
    }
}
