import QtQuick
import TarvoTV

// The start-up failure: an error mark, the message and "Retry". Its texts stay in English.
FocusScope {
    id: screen
    objectName: "startupErrorScreen"
    property string message: ""
    signal retry()

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 720)
        spacing: 0

        TarvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 48
            color: TarvoColors.error
        }
        Item { width: 1; height: 16 }
        StyledText {
            objectName: "startupErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: TarvoType.bodyMedium
            text: screen.message
        }
        Item { width: 1; height: 24 }
        TarvoFocusable {
            objectName: "startupRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: retryLabel.implicitWidth + 48
            height: 44
            borderRadius: 22
            focus: true
            autofocus: true
            onSelect: screen.retry()
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: TarvoColors.accent
                StyledText {
                    id: retryLabel
                    anchors.centerIn: parent
                    textStyle: TarvoType.titleMedium
                    color: TarvoColors.onAccent
                    text: Strings.tr("retry", Strings.revision)
                }
            }
        }
    }
}
