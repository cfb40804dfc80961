import QtQuick
import TarvoTV

// A featured channel: its logo above its title and the "Official Channel" line with a tick.
TarvoFocusable {
    id: card

    property string title: ""
    property string logo: ""
    property string official: ""

    borderRadius: 12
    glow: false
    showRing: false
    width: 200
    height: 168
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        scale: card.focused ? 1.08 : 1.0
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        radius: 12
        clip: true
        color: TarvoColors.bgSecondary
        border.width: card.focused ? 2 : 1
        border.color: card.focused ? "white" : TarvoColors.bgTertiary

        Rectangle {
            id: picture
            x: parent.border.width
            y: parent.border.width
            width: parent.width - 2 * parent.border.width
            height: parent.height - 56
            color: TarvoColors.bgTertiary
            Artwork {
                anchors.fill: parent
                visible: card.logo !== ""
                url: card.logo
                icon: ""
                decodeWidth: 300
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: picture.bottom
            anchors.margins: 10
            spacing: 2
            StyledText {
                width: parent.width
                text: card.title
                textStyle: TarvoType.titleMedium
                font.bold: true
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                spacing: 4
                StyledText {
                    text: card.official
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                }
                TarvoIcon {
                    name: "verified"
                    size: 14
                    color: TarvoColors.accent
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
