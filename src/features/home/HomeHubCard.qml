import QtQuick
import TarvoTV

// A Free Hub video: its 16:9 still with the running time in a corner badge, the title below in
// at most two lines.
TarvoFocusable {
    id: card

    property string title: ""
    property string thumb: ""
    property string duration: ""

    borderRadius: 8
    glow: false
    showRing: false
    width: 210
    implicitHeight: still.height + 4 + caption.height
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        id: still
        width: card.width
        height: card.width * 9 / 16
        radius: 8
        clip: true
        color: TarvoColors.bgSecondary
        border.width: card.focused ? 2 : 0
        border.color: "white"
        Artwork {
            anchors.fill: parent
            anchors.margins: still.border.width
            url: card.thumb
            decodeWidth: 360
            icon: "play_circle"
        }
        Rectangle {
            objectName: "hubDuration"
            visible: card.duration !== ""
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            width: label.implicitWidth + 10
            height: label.implicitHeight + 4
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.75)
            StyledText {
                id: label
                anchors.centerIn: parent
                text: card.duration
                textStyle: TarvoType.labelSmall
                color: "white"
            }
        }
    }
    StyledText {
        id: caption
        y: still.height + 4
        width: card.width
        text: card.title
        textStyle: TarvoType.bodySmall
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
