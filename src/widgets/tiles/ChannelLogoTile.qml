import QtQuick
import TarvoTV

// The large logo panel: the resolved logo, else the channel's own logo when it passes the
// probe (cropped to its drawing), else the channel's initials on a blue gradient.
Rectangle {
    id: root
    property string name: ""
    property string logoUrl: ""
    property string canonicalUrl: ""
    property bool darkLogo: false
    readonly property alias state: tile

    width: 196
    height: 110
    color: TarvoColors.logoPanel
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.1)
    radius: 14
    clip: true

    ChannelLogoTileState {
        id: tile
        logoUrl: root.logoUrl
        canonicalUrl: root.canonicalUrl
    }

    Item {
        id: box
        anchors.fill: parent
        anchors.margins: 18

        // The resolved logo, on a light plate when it is drawn dark.
        Rectangle {
            anchors.centerIn: parent
            visible: tile.mode === "canonical"
            width: root.darkLogo ? canonical.paintedWidth + 12 : box.width
            height: root.darkLogo ? canonical.paintedHeight + 12 : box.height
            radius: TarvoRadii.card
            color: root.darkLogo ? TarvoColors.logoBacking : "transparent"
            Image {
                id: canonical
                objectName: "canonicalLogo"
                anchors.centerIn: parent
                width: box.width - (root.darkLogo ? 12 : 0)
                height: box.height - (root.darkLogo ? 12 : 0)
                source: tile.canonicalSource
                sourceSize.width: 320
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                opacity: status === Image.Ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                onStatusChanged: if (status === Image.Error) tile.canonicalFailed()
            }
        }

        CroppedLogo {
            objectName: "croppedLogo"
            anchors.fill: parent
            visible: tile.mode === "cropped"
            tile: tile
        }

        // The own logo, shrunk to fit but never enlarged.
        Image {
            id: own
            objectName: "ownLogo"
            anchors.centerIn: parent
            visible: tile.mode === "network"
            width: Math.min(box.width, implicitWidth > 0 ? implicitWidth : box.width)
            height: Math.min(box.height, implicitHeight > 0 ? implicitHeight : box.height)
            source: tile.ownSource
            sourceSize.width: 420
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
            onStatusChanged: if (status === Image.Error) tile.ownFailed()
        }

        Rectangle {
            objectName: "logoFallback"
            anchors.fill: parent
            visible: tile.mode === "fallback"
            radius: TarvoRadii.card
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: TarvoColors.channelFallbackStart }
                GradientStop { position: 1; color: TarvoColors.channelFallbackEnd }
            }
            readonly property string initials: ChannelLooks.logoInitials(root.name)
            Text {
                textFormat: Text.PlainText
                objectName: "fallbackInitials"
                anchors.centerIn: parent
                visible: parent.initials.length > 0
                text: parent.initials
                color: "white"
                font.pixelSize: 44
                font.weight: Font.ExtraBold
                font.letterSpacing: 1.5
                style: Text.Outline
                styleColor: TarvoColors.withAlpha(TarvoColors.initialsGlow, 0x55 / 255)
                // Scaled down to fit the box with 10 px either side.
                scale: Math.min(1, (parent.width - 20) / Math.max(1, implicitWidth))
            }
            TarvoIcon {
                anchors.centerIn: parent
                visible: parent.initials.length === 0
                name: "play_circle_outline"
                size: 40
            }
        }
    }
}
