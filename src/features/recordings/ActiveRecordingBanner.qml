import QtQuick
import TarvoTV

// A record-now running now: its title, "recording now" with the running time, and the stop button.
Item {
    id: banner
    objectName: "activeRecordingBanner"

    required property string title
    required property string elapsed
    readonly property alias stopButton: stopBox
    signal stop()

    height: 84

    Rectangle {
        width: parent.width
        height: 72
        radius: 8
        color: TarvoColors.bgSecondary
        border.width: 1
        border.color: TarvoColors.error
        TarvoIcon {
            id: dot
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "fiber_manual_record"
            size: 22
            color: TarvoColors.error
        }
        Column {
            anchors.left: dot.right
            anchors.leftMargin: 12
            anchors.right: stopBox.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            StyledText {
                width: parent.width
                text: banner.title
                textFormat: Text.PlainText
                textStyle: TarvoType.titleMedium
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            StyledText {
                objectName: "activeRecordingElapsed"
                width: parent.width
                text: Strings.tr("recording_now", Strings.revision) + (banner.elapsed !== "" ? " \u00b7 " + banner.elapsed : "")
                textFormat: Text.PlainText
                textStyle: TarvoType.bodySmall
                color: TarvoColors.error
                horizontalAlignment: Text.AlignLeft
            }
        }
        TarvoFocusable {
            id: stopBox
            objectName: "recordingStop"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            borderRadius: TarvoRadii.pill
            onSelect: banner.stop()
            Rectangle {
                implicitWidth: stopRow.implicitWidth + 28
                implicitHeight: 40
                radius: TarvoRadii.pill
                color: TarvoColors.error
                Row {
                    id: stopRow
                    anchors.centerIn: parent
                    spacing: 6
                    TarvoIcon { name: "stop"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.tr("stop_recording", Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
            }
        }
    }
}
