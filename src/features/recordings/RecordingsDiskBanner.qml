import QtQuick
import TarvoTV
import TarvoTV.Recordings

// The disk room above the recordings: an amber box when the drive is full or low, else a plain
// line of how long the room lasts. Nothing while the drive is being read.
Item {
    id: banner
    objectName: "recordingsDiskBanner"

    required property RecordingsScreenState logic
    property real topPadding: 0
    readonly property bool warns: logic.bannerKind === "full" || logic.bannerKind === "low"

    visible: logic.bannerKind !== "hidden"
    implicitHeight: visible ? topPadding + box.height : 0
    height: implicitHeight

    Rectangle {
        id: box
        y: banner.topPadding
        width: parent.width
        height: texts.implicitHeight + (banner.warns ? 24 : 8)
        radius: 8
        color: banner.warns ? TarvoColors.warningFill : "transparent"
        border.width: banner.warns ? 1 : 0
        border.color: TarvoColors.warningBorder
        TarvoIcon {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: 12
            y: banner.warns ? 12 : 4
            name: banner.logic.bannerIcon
            size: 22
            color: banner.warns ? TarvoColors.warningIcon : TarvoColors.textSecondary
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: banner.warns ? 12 : 4
            spacing: 4
            StyledText {
                objectName: "recordingsBannerTitle"
                width: parent.width
                text: banner.logic.bannerTitle
                textFormat: Text.PlainText
                textStyle: banner.warns ? TarvoType.bodyLarge : TarvoType.titleMedium
                color: "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            StyledText {
                objectName: "recordingsBannerBody"
                visible: text !== ""
                width: parent.width
                text: banner.logic.bannerBody
                textFormat: Text.PlainText
                textStyle: TarvoType.bodySmall
                color: banner.warns ? "white" : TarvoColors.textTertiary
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
