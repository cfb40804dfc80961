import QtQuick
import TarvoTV
import TarvoTV.Player

// The REC badge: a red dot and "REC" with the elapsed recording time, on a dark pill. The time
// is read again every second while the badge shows.
Rectangle {
    id: badge
    required property PlayerRecordingState recording
    property string label: recording.badgeText()

    objectName: "playerRecordingBadge"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12
    radius: 20
    color: Qt.rgba(0, 0, 0, 0.62)
    onVisibleChanged: if (visible) label = recording.badgeText()

    Timer {
        interval: 1000
        repeat: true
        running: badge.visible
        onTriggered: badge.label = badge.recording.badgeText()
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: TarvoColors.error
        }
        StyledText {
            objectName: "playerRecordingBadgeText"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.bodyMedium
            color: "white"
            font.weight: Font.DemiBold
            textFormat: Text.PlainText
            text: badge.label
        }
    }
}
