import QtQuick
import TarvoTV
import TarvoTV.Player

// While a catch-up programme opens at a new position: the screen dimmed, a spinner and
// "Skipping to 01:05".
Rectangle {
    id: skip
    required property PlayerControlsState controls
    property int seconds: 0

    objectName: "playerCatchupSkip"
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.72)

    Column {
        anchors.centerIn: parent
        spacing: TarvoSpacing.lg
        PlayerSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            diameter: 34
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.titleLarge
            color: "white"
            text: Strings.tr("catch_up_skipping", Strings.revision) + " " + skip.controls.skipClockText(skip.seconds)
        }
    }
}
