import QtQuick
import TarvoTV

// The app bar of a view-all page: the back arrow, then the heading with the list's playlist name
// under it when it has one.
Rectangle {
    id: bar

    property string heading: ""
    property string playlistName: ""
    readonly property Item backButton: back

    implicitHeight: Math.max(64, titleColumn.implicitHeight + 2 * TarvoSpacing.sm)
    color: TarvoColors.bgSecondary

    PageBackButton {
        id: back
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
    }

    Column {
        id: titleColumn
        anchors.left: back.right
        anchors.leftMargin: TarvoSpacing.md
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter

        StyledText {
            objectName: "viewAllHeading"
            width: parent.width
            text: bar.heading
            textFormat: Text.PlainText
            textStyle: TarvoType.displaySmall
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        StyledText {
            objectName: "viewAllPlaylistName"
            visible: bar.playlistName !== ""
            width: parent.width
            text: bar.playlistName
            textFormat: Text.PlainText
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
    }
}
