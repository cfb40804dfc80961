import QtQuick
import TarvoTV

// One short clip: its portrait still and, below it, its label (two lines, or one scrolling
// line while focused).
TarvoFocusable {
    id: card

    property string label: ""
    property string thumb: ""

    borderRadius: 8
    glow: false
    showRing: false
    implicitHeight: width * 16 / 9 + 6 + 34

    Rectangle {
        id: still
        width: card.width
        height: card.width * 16 / 9
        radius: 8
        clip: true
        color: TarvoColors.bgSecondary
        border.width: card.focused ? 3 : 0
        border.color: "white"
        Behavior on border.width { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
        Artwork {
            anchors.fill: parent
            anchors.margins: still.border.width
            url: card.thumb
            decodeWidth: 360
            icon: "play_circle"
        }
    }
    StyledText {
        visible: !card.focused
        y: still.height + 6
        width: card.width
        height: 34
        text: card.label
        textStyle: TarvoType.bodySmall
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    ScrollingText {
        visible: card.focused
        y: still.height + 6
        width: card.width
        text: card.label
    }
}
