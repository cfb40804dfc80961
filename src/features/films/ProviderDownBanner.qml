import QtQuick
import TarvoTV
import TarvoTV.Films

// The warning across the catalogue while the VOD playlist's provider is marked down; an empty
// box of no size otherwise.
Item {
    id: banner

    readonly property bool shown: judge.shown

    implicitWidth: judge.shown ? 480 : 0
    implicitHeight: judge.shown ? box.implicitHeight : 0
    visible: judge.shown

    ProviderDownBannerState { id: judge }

    Rectangle {
        id: box
        objectName: "providerDownBox"
        width: banner.width
        implicitHeight: line.implicitHeight + 2 * TarvoSpacing.md
        color: TarvoColors.warningFill
        border.width: 1
        border.color: TarvoColors.warningBorder
        radius: 10

        TarvoIcon {
            id: icon
            x: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: "cloud_off"
            size: 18
            color: TarvoColors.warningIcon
        }
        Text {
            id: line
            objectName: "providerDownText"
            anchors.left: icon.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            // The playlist's name comes from the user or the provider: never read as markup.
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.family: TarvoType.bodyMedium.family
            font.pixelSize: 13
            lineHeight: 1.35
            text: judge.text
        }
    }
}
