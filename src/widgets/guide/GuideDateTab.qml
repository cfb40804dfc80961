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
    // The fills and the second line's whiteness; a host may give its own.
    property real chosenAlpha: datesFocused ? 1 : 0.72
    property real idleAlpha: 0.12
    property real secondAlpha: 0.8
    signal tapped()

    height: 46
    radius: 8
    color: selected ? Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, chosenAlpha)
                    : Qt.rgba(1, 1, 1, idleAlpha)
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
            color: Qt.rgba(1, 1, 1, tab.secondAlpha)
            text: tab.second
        }
    }
    TapHandler { onTapped: tab.tapped() }
}
