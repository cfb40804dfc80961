import QtQuick
import TarvoTV
import TarvoTV.Favourites

// A finished recording: a placeholder face with the record dot (the desktop recorder makes no
// thumbnails), the title without its file stamp, and the stamp with the kept mark.
TarvoFocusable {
    id: card

    property var row: ({})
    readonly property real faceHeight: width * 9 / 16

    borderRadius: TarvoRadii.card
    showRing: false
    glow: false
    height: HubRules.recordingHeightFor(width)

    Column {
        width: card.width
        spacing: 0
        HubCardFrame {
            width: card.width
            height: card.faceHeight
            focused: card.focused
            Rectangle {
                anchors.fill: parent
                color: TarvoColors.bgTertiary
                TarvoIcon { anchors.centerIn: parent; name: "videocam"; size: 30; color: TarvoColors.textTertiary }
            }
            Rectangle {
                x: TarvoSpacing.sm
                y: TarvoSpacing.sm
                width: 12
                height: 12
                radius: 6
                color: TarvoColors.dangerPill
            }
        }
        Item { width: 1; height: TarvoSpacing.sm }
        StyledText {
            objectName: "recordingTitle"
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
        Row {
            width: card.width
            height: TarvoType.bodySmall.lineHeight
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodySmall
                textFormat: Text.PlainText
                color: TarvoColors.textTertiary
                maximumLineCount: 1
                elide: Text.ElideRight
                text: card.row?.subtitle ?? ""
            }
            StyledText {
                objectName: "recordingKept"
                visible: card.row?.kept ?? false
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodySmall
                textFormat: Text.PlainText
                color: TarvoColors.keptMark
                text: ((card.row?.subtitle ?? "") !== "" ? " · " : "") + Strings.tr("recording_kept", Strings.revision)
            }
        }
    }
}
