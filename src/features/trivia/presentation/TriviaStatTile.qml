import QtQuick
import TarvoTV

// A statistic of the trivia home: an icon in the accent colour, the value and its label.
Rectangle {
    id: tile

    property string icon: ""
    property string value: ""
    property string label: ""

    implicitHeight: 110
    radius: 14
    color: TarvoColors.bgSecondary
    Column {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        TarvoIcon { name: tile.icon; size: 26; color: TarvoColors.accent }
        StyledText { text: tile.value; textStyle: TarvoType.displaySmall; color: "white" }
        StyledText { text: tile.label.toUpperCase(); textStyle: TarvoType.labelSmall; color: TarvoColors.textTertiary }
    }
}
