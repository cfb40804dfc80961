import QtQuick
import TarvoTV

// A live camera: its picture (a plain fill without one) with the red "LIVE" tag at the top left,
// the camera's name below in at most two lines. It grows while focused, with a white border.
TarvoFocusable {
    id: card

    // The roles of a camera row (HubCamRow).
    required property int source
    required property string title
    required property string thumb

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
                // Decoded at the width the picture is drawn (at most 360 px), as the video cards are.
                decodeWidth: Math.max(64, Math.min(360, Math.round(still.width * Screen.devicePixelRatio)))
                icon: ""
            }
            Rectangle {
                objectName: "hubCamLive"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 6
                width: live.implicitWidth + 10
                height: live.implicitHeight + 4
                radius: 4
                color: TarvoColors.liveDot
                StyledText {
                    id: live
                    anchors.centerIn: parent
                    text: Strings.tr("live_badge", Strings.revision)
                    textStyle: TarvoType.labelSmall
                    font.bold: true
                    color: "white"
                }
            }
        }
        StyledText {
            id: caption
            anchors.bottom: parent.bottom
            width: parent.width
            height: 34
            text: card.title
            // Set, so that right to left turns it (a name in Latin letters would keep to the left).
            horizontalAlignment: Text.AlignLeft
            textStyle: TarvoType.bodySmall
            color: "white"
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
