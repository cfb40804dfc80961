pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// A button of the up-next card. Its highlight comes from the card's state (the remote moves it
// there), not from keyboard focus; a tap runs it whatever is highlighted.
Item {
    id: root
    property string iconName: ""
    property string label: ""
    property bool primary: false
    property bool highlighted: false
    signal tapped()

    implicitWidth: row.implicitWidth + 2 * TarvoSpacing.md
    implicitHeight: row.implicitHeight + 18

    // The accent glow of the highlighted button (about 12 px of blur).
    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(1 + index * 4)
            radius: 11 + 1 + index * 4
            color: TarvoColors.withAlpha(TarvoColors.accent, 0.55 / (index + 2))
            opacity: root.highlighted ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 11
        color: root.primary ? TarvoColors.accent : Qt.rgba(1, 1, 1, 0.12)
        border.width: root.highlighted ? 2 : 0
        border.color: "white"
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.width { NumberAnimation { duration: 120 } }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        TarvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 18
            color: root.primary ? "black" : "white"
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.bodyMedium
            font.weight: Font.DemiBold
            color: root.primary ? "black" : "white"
            text: root.label
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
