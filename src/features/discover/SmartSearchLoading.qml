import QtQuick
import TarvoTV

// The mood search at work: a small spinner beside a phrase that moves on every 4 s until the last
// one, over a thin bar that runs without end.
Column {
    id: loading
    objectName: "smartSearchLoading"

    property var phrases: []
    property int phrase: 0

    spacing: TarvoSpacing.sm
    leftPadding: 16
    rightPadding: 16

    Timer {
        interval: 4000
        repeat: true
        running: true
        onTriggered: {
            if (loading.phrase < 3) loading.phrase += 1
            if (loading.phrase >= 3) stop()
        }
    }

    Row {
        spacing: TarvoSpacing.sm
        width: loading.width - 32
        Rectangle {
            id: spinner
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: TarvoColors.accent
            Rectangle { width: 6; height: 6; radius: 3; color: TarvoColors.bgPrimary; x: 5; y: -2 }
            RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite }
        }
        StyledText {
            objectName: "smartSearchPhrase"
            width: parent.width - 24
            text: loading.phrases.length > 0
                ? Strings.tr(loading.phrases[Math.min(loading.phrase, loading.phrases.length - 1)], Strings.revision) : ""
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Rectangle {
        width: loading.width - 32
        height: 3
        radius: 1.5
        color: TarvoColors.bgTertiary
        clip: true
        Rectangle {
            id: runner
            width: parent.width / 3
            height: parent.height
            radius: 1.5
            color: TarvoColors.accent
            NumberAnimation on x { from: -runner.width; to: runner.parent.width; duration: 1400; loops: Animation.Infinite }
        }
    }
}
