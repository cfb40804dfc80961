pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Player

// The next episode, offered at the bottom of the screen shortly before an episode ends: its
// still, the countdown and its label, and the buttons to play it now or dismiss the offer.
Item {
    id: card
    required property UpNextState upNext

    objectName: "playerUpNextCard"
    width: 340
    height: body.implicitHeight + 2 * TarvoSpacing.md

    // A soft shadow 6 px below (about 18 px of blur).
    Repeater {
        model: 4
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(index * 4)
            anchors.topMargin: 6 - index * 4
            anchors.bottomMargin: -6 - index * 4
            radius: 14 + index * 4
            color: Qt.rgba(0, 0, 0, 0.4 / (index + 2))
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.82)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    Column {
        id: body
        x: TarvoSpacing.md
        y: TarvoSpacing.md
        width: card.width - 2 * TarvoSpacing.md
        spacing: 10

        Row {
            width: parent.width
            spacing: still.visible ? 10 : 0
            PlayerArtwork {
                id: still
                objectName: "upNextStill"
                visible: card.upNext.imageUrl !== ""
                width: visible ? 96 : 0
                height: 54
                url: card.upNext.imageUrl
                decodeWidth: 192
                cornerRadius: TarvoRadii.card
            }
            Column {
                width: parent.width - still.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                StyledText {
                    objectName: "upNextHeadline"
                    width: parent.width
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.accent
                    font.weight: Font.Bold
                    font.letterSpacing: 0.6
                    text: card.upNext.headline
                }
                StyledText {
                    objectName: "upNextLabel"
                    width: parent.width
                    textStyle: TarvoType.titleMedium
                    color: "white"
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: card.upNext.label
                }
            }
        }
        Row {
            width: parent.width
            spacing: TarvoSpacing.sm
            PlayerUpNextButton {
                objectName: "upNextPlayNow"
                width: parent.width - dismiss.width - parent.spacing
                iconName: "play_arrow"
                label: Strings.tr("play_now", Strings.revision)
                primary: true
                highlighted: card.upNext.focus === 0
                onTapped: card.upNext.playNow()
            }
            PlayerUpNextButton {
                id: dismiss
                objectName: "upNextDismiss"
                iconName: "close"
                label: Strings.tr("dismiss", Strings.revision)
                highlighted: card.upNext.focus === 1
                onTapped: card.upNext.dismiss()
            }
        }
    }
}
