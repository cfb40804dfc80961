import QtQuick
import TarvoTV

// One free-feature card: its icon over a dark veil, the title and the eyebrow line; focus draws
// the card's accent round it.
TarvoFocusable {
    id: card

    property string title: ""
    property string eyebrow: ""
    property string icon: ""
    property string accent: ""

    objectName: "discoverCard_" + title
    height: 96
    borderRadius: 8
    showRing: false

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: TarvoColors.withAlpha(card.accent !== "" ? card.accent : TarvoColors.accent, 0.22)
        border.width: card.focused ? 2 : 1
        border.color: card.focused ? (card.accent !== "" ? card.accent : TarvoColors.accent) : TarvoColors.withAlpha("white", 0.12)
        Behavior on border.width { NumberAnimation { duration: 120 } }
        Rectangle { anchors.fill: parent; radius: 8; color: Qt.rgba(0, 0, 0, 0.62); z: -1 }
        KitGlyph {
            x: parent.width - width - 10
            y: 10
            name: card.icon
            size: 28
            color: TarvoColors.withAlpha("white", 0.7)
        }
        Column {
            x: 12
            width: parent.width - 24 - 28
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            StyledText {
                width: parent.width
                text: card.title
                textStyle: TarvoType.titleMedium
                font.bold: true
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            StyledText {
                width: parent.width
                text: card.eyebrow
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
