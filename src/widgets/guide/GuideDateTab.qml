import QtQuick
import TarvoTV

// One date tab: "Today" or the weekday over the day and month.
Rectangle {
    id: tab
    property string first: ""
    property string second: ""
    property bool selected: false
    property bool ringed: false
    property bool datesFocused: false
    signal tapped()

    height: 46
    radius: 8
    color: selected ? Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, datesFocused ? 1 : 0.72)
                    : Qt.rgba(1, 1, 1, 0.12)
    border.color: "white"
    border.width: ringed ? 2 : 0
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Column {
        anchors.centerIn: parent
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.labelSmall
            font.weight: Font.Bold
            color: "white"
            text: tab.first
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.labelSmall
            color: Qt.rgba(1, 1, 1, 0.8)
            text: tab.second
        }
    }
    TapHandler { onTapped: tab.tapped() }
}
