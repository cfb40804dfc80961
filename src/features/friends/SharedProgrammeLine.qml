import QtQuick
import TarvoTV

// The programme a channel was shared at: its title, its times with what is left (or that it
// has finished), and a thin progress bar while it runs.
Column {
    id: line
    property string title: ""
    property string times: ""
    property bool ended: false
    // Negative: no bar.
    property real progress: -1

    spacing: TarvoSpacing.xs
    StyledText {
        objectName: "sharedProgrammeTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: line.title
        textFormat: Text.PlainText
        textStyle: TarvoType.titleMedium
        color: line.ended ? TarvoColors.textSecondary : "white"
    }
    StyledText {
        objectName: "sharedProgrammeTimes"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: line.times
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
        color: line.ended ? TarvoColors.textTertiary : TarvoColors.accent
    }
    Rectangle {
        visible: !line.ended && line.progress >= 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 320)
        height: 4
        radius: 2
        color: TarvoColors.bgTertiary
        Rectangle {
            // Right to left the bar fills from the right.
            anchors.left: parent.left
            width: parent.width * Math.max(0, Math.min(1, line.progress))
            height: parent.height
            radius: 2
            color: TarvoColors.accent
        }
    }
}
