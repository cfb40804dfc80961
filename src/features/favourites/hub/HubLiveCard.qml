import QtQuick
import TarvoTV
import TarvoTV.Favourites

// A live channel: its logo tile with the live pill, the name, the programme on now, its times
// with the time left and a progress bar. What the lines say and which logo shows is
// HubLiveCardState's; this lays them out.
TarvoFocusable {
    id: card

    property var row: ({})
    readonly property real faceHeight: width * 9 / 16
    readonly property alias guide: guide

    borderRadius: TarvoRadii.card
    showRing: false
    glow: false
    height: HubRules.liveHeightFor(width)

    HubLiveCardState {
        id: guide
        card: card
        playlistId: card.row?.playlistId ?? ""
        streamId: card.row?.contentId ?? ""
        name: card.row?.title ?? ""
        icon: card.row?.image ?? ""
        guideId: card.row?.guideId ?? ""
    }

    Column {
        width: card.width
        spacing: 0
        HubCardFrame {
            width: card.width
            height: card.faceHeight
            focused: card.focused
            Rectangle {
                anchors.fill: parent
                color: TarvoColors.logoPanel
            }
            ChannelLogoTile {
                objectName: "liveCardLogo"
                anchors.fill: parent
                radius: 0
                border.width: 0
                name: card.row?.title ?? ""
                logoUrl: guide.ownLogo
                canonicalUrl: guide.resolvedLogo
                darkLogo: guide.lightPlate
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
        Item { width: 1; height: 2 }
        StyledText {
            objectName: "liveCardProgramme"
            width: card.width
            height: TarvoType.bodySmall.lineHeight
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            textStyle: TarvoType.bodySmall
            textFormat: Text.PlainText
            color: guide.timeLine !== "" ? TarvoColors.textSecondary : TarvoColors.textTertiary
            maximumLineCount: 1
            elide: Text.ElideRight
            text: guide.programmeLine
        }
        Item { width: 1; height: 2 }
        StyledText {
            objectName: "liveCardTime"
            width: card.width
            height: TarvoType.bodySmall.lineHeight
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            textStyle: TarvoType.bodySmall
            textFormat: Text.PlainText
            color: TarvoColors.textTertiary
            maximumLineCount: 1
            elide: Text.ElideRight
            text: guide.timeLine
        }
        Item { width: 1; height: 6 }
        Item {
            width: card.width
            height: 3
            Rectangle {
                objectName: "liveCardProgress"
                anchors.fill: parent
                visible: guide.progress >= 0
                radius: 2
                color: TarvoColors.bgTertiary
                Rectangle {
                    anchors.left: parent.left
                    width: parent.width * Math.max(0, Math.min(1, guide.progress))
                    height: parent.height
                    radius: 2
                    color: TarvoColors.accent
                }
            }
        }
    }
}
