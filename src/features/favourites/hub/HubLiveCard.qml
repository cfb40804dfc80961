import QtQuick
import TarvoTV
import TarvoTV.Favourites

// A favourite channel: its logo tile with the live pill, and below it the name. The programme
// lines and the progress bar keep their room; the hub's guide fills them once it is installed.
TarvoFocusable {
    id: card

    property var row: ({})
    readonly property real faceHeight: width * 9 / 16

    borderRadius: TarvoRadii.card
    showRing: false
    glow: false
    height: HubRules.liveHeightFor(width)

    Column {
        width: card.width
        spacing: 0
        HubCardFrame {
            width: card.width
            height: card.faceHeight
            focused: card.focused
            ChannelAvatar {
                anchors.fill: parent
                name: card.row?.title ?? ""
                logoUrl: card.row?.image ?? ""
                radius: 0
            }
            Rectangle {
                objectName: "hubLivePill"
                x: TarvoSpacing.sm
                y: TarvoSpacing.sm
                width: pill.implicitWidth + 12
                height: pill.implicitHeight + 2
                radius: 3
                color: TarvoColors.dangerPill
                StyledText {
                    id: pill
                    anchors.centerIn: parent
                    textStyle: TarvoType.labelSmall
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    color: "white"
                    text: Strings.tr("live_badge", Strings.revision)
                }
            }
        }
        Item { width: 1; height: TarvoSpacing.sm }
        StyledText {
            objectName: "liveCardName"
            width: card.width
            height: TarvoType.titleMedium.lineHeight
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            textStyle: TarvoType.titleMedium
            textFormat: Text.PlainText
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
            text: card.row?.title ?? ""
        }
    }
}
