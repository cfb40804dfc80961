import QtQuick
import TarvoTV

// A free video: its 16:9 still (a play icon without one) with the running time in a corner,
// the title below in at most two lines. It grows while focused, with a white border.
TarvoFocusable {
    id: card

    // The roles of a video row (HubVideoRow).
    required property int source
    required property string title
    required property string thumb
    required property string duration

    borderRadius: 8
    glow: false
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: title

    Item {
        anchors.fill: parent
        scale: card.focused ? 1.08 : 1.0
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Rectangle {
            id: still
            width: parent.width
            height: Math.max(0, parent.height - caption.height - 4)
            radius: 8
            clip: true
            color: TarvoColors.bgSecondary
            border.width: card.focused ? 2 : 0
            border.color: "white"
            Artwork {
                anchors.fill: parent
                anchors.margins: still.border.width
                url: card.thumb
                // Decoded at the width the still is drawn, so a grid of them neither holds
                // pictures larger than it shows nor scales every one of them in every frame.
                decodeWidth: Math.max(64, Math.min(360, Math.round(still.width * Screen.devicePixelRatio)))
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
                color: TarvoColors.withAlpha(TarvoColors.shadow, 0.75)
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
            anchors.bottom: parent.bottom
            width: parent.width
            // Set, so that it mirrors right to left (the default follows the text's own direction).
            horizontalAlignment: Text.AlignLeft
            height: 34
            text: card.title
            textStyle: TarvoType.bodySmall
            color: "white"
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
