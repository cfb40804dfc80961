pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The preview's subtitle picker: a bottom sheet titled "Subtitles" with "Off" (focused when it
// opens) and one row per track, the selected one checked. A choice answers its index (-1 for
// "Off"); closing it otherwise answers nothing.
FocusScope {
    id: sheet
    property var tracks: []

    signal chosen(int index)
    signal closeRequested()

    function choose(index) {
        sheet.chosen(index)
        sheet.closeRequested()
    }

    focus: true
    Component.onCompleted: Later.call(() => offRow.forceActiveFocus())
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.closeRequested()
        }
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.closeRequested() }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, parent.width)
        height: Math.min(parent.height * 0.85, rows.implicitHeight + 2 * TarvoSpacing.lg)
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Flickable {
            anchors.fill: parent
            anchors.margins: TarvoSpacing.lg
            contentHeight: rows.implicitHeight
            clip: true
            Column {
                id: rows
                width: parent.width
                spacing: TarvoSpacing.xs
                StyledText { textStyle: TarvoType.titleMedium; color: "white"; text: Strings.tr("subtitles_title", Strings.revision) }
                LiveSheetRow {
                    id: offRow
                    objectName: "liveSubtitleOff"
                    width: parent.width
                    icon: "subtitles_off"
                    label: Strings.tr("subtitles_off", Strings.revision)
                    onSelect: sheet.choose(-1)
                }
                Repeater {
                    model: sheet.tracks
                    LiveSheetRow {
                        required property var modelData
                        required property int index
                        objectName: "liveSubtitleTrack" + index
                        width: rows.width
                        icon: modelData.selected ? "check" : "subtitles"
                        label: modelData.label
                        onSelect: sheet.choose(index)
                    }
                }
            }
        }
    }
}
