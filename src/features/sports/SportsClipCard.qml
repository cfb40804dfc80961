import QtQuick
import TarvoTV

// An archive clip: its still with a white border and glow while focused, the title (scrolling
// while focused) and the channel under it.
TarvoFocusable {
    id: card

    property string title: ""
    property string subtitle: ""
    property string thumb: ""
    property string placeholder: "sports"
    property real stillRadius: 8

    borderRadius: stillRadius
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        id: still
        width: parent.width
        height: width * 9 / 16
        radius: card.stillRadius
        clip: true
        color: TarvoColors.bgSecondary
        border.width: card.focused ? 3 : 0
        border.color: "white"
        Behavior on border.width { NumberAnimation { duration: 130 } }
        Artwork {
            anchors.fill: parent
            anchors.margins: still.border.width
            url: card.thumb
            icon: card.placeholder
            decodeWidth: 360
        }
    }
    Rectangle {
        anchors.fill: still
        anchors.margins: -4
        z: -1
        radius: card.stillRadius + 4
        color: TarvoColors.withAlpha(TarvoColors.accent, 0.55)
        opacity: card.focused ? 0.6 : 0
        Behavior on opacity { NumberAnimation { duration: 130 } }
    }
    Item {
        id: titleBox
        anchors.top: still.bottom
        anchors.topMargin: 6
        width: parent.width
        height: 20
        clip: true
        ScrollingText {
            anchors.fill: parent
            visible: card.focused
            text: card.title
        }
        StyledText {
            anchors.fill: parent
            visible: !card.focused
            text: card.title
            textStyle: TarvoType.bodySmall
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    StyledText {
        anchors.top: titleBox.bottom
        width: parent.width
        text: card.subtitle
        textStyle: TarvoType.labelSmall
        color: TarvoColors.textSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
