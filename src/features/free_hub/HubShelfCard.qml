import QtQuick
import TarvoTV

// A card of the hub's shelf: a category (its count or blurb below the title) or a free
// feature's launcher (its blurb). It grows while focused, with a white border; otherwise a thin
// border in its tint. Without its picture a launcher shows a gradient with a large icon.
TarvoFocusable {
    id: card
    objectName: "hubCard_" + cardId

    required property int index
    required property string cardId
    required property bool feature
    required property string title
    required property string line
    required property string icon
    required property color tint
    required property string art

    borderRadius: 14
    glow: false
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        scale: card.focused ? 1.08 : 1.0
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        radius: 14
        clip: true
        color: TarvoColors.bgSecondary
        border.width: card.focused ? 2 : 1
        border.color: card.focused ? "white" : TarvoColors.withAlpha(card.tint, 0.55)

        Rectangle {
            anchors.fill: parent
            anchors.margins: parent.border.width
            radius: 13
            visible: card.feature && card.art === ""
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: TarvoColors.withAlpha(card.tint, 0.45) }
                GradientStop { position: 1.0; color: TarvoColors.bgSecondary }
            }
            TarvoIcon {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                name: card.icon
                size: 44
                color: TarvoColors.withAlpha(card.tint, 0.5)
            }
        }
        Artwork {
            anchors.fill: parent
            anchors.margins: parent.border.width
            visible: card.art !== ""
            url: card.art
            icon: ""
            decodeWidth: 480
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            visible: card.art !== ""
            color: TarvoColors.withAlpha(TarvoColors.shadow, 0.45)
        }
        Row {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Rectangle {
                id: badge
                width: 40
                height: 40
                radius: 20
                anchors.verticalCenter: parent.verticalCenter
                color: TarvoColors.withAlpha(card.tint, 0.18)
                border.width: 1
                border.color: card.tint
                TarvoIcon {
                    anchors.centerIn: parent
                    name: card.icon
                    size: 22
                    color: card.tint
                }
            }
            Column {
                width: parent.width - badge.width - 10
                anchors.verticalCenter: parent.verticalCenter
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
                StyledText {
                    objectName: "hubCardLine"
                    width: parent.width
                    text: card.line
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
