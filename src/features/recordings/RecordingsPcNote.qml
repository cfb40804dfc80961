import QtQuick
import TarvoTV

// Bookings run only while the program runs on this PC.
Row {
    objectName: "recordingsPcNote"
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    spacing: 8
    TarvoIcon {
        name: "desktop_windows"
        size: 20
        color: TarvoColors.textSecondary
    }
    StyledText {
        anchors.verticalCenter: parent.verticalCenter
        text: Strings.tr("desktop_recording_needs_app", Strings.revision)
        textFormat: Text.PlainText
        textStyle: TarvoType.bodySmall
        color: TarvoColors.textSecondary
    }
}
