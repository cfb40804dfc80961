import QtQuick
import TarvoTV

// A small square for a channel: its logo when logos are on (on a light plate when the logo is
// drawn dark), else and whenever the picture fails, a gradient square with one or two initials.
Item {
    id: root
    property string name: ""
    property string logoUrl: ""
    property bool showLogo: true
    property real radius: TarvoRadii.card
    // The resolved logo for the name ({u, d}); looked up again whenever new logos arrive.
    readonly property var canonicalLogo: showLogo && ChannelLooks.logoRevision >= 0 ? ChannelLooks.canonicalLogo(name) : null

    readonly property string address: !showLogo ? ""
        : (canonicalLogo && canonicalLogo.u ? canonicalLogo.u : logoUrl)
    readonly property color channelColor: ChannelLooks.colorFor(name)

    implicitWidth: 48
    implicitHeight: 48

    Rectangle {
        objectName: "avatarInitials"
        anchors.fill: parent
        radius: root.radius
        visible: logo.status !== Image.Ready
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.channelColor }
            GradientStop { position: 1; color: ChannelLooks.towardBlack(root.channelColor, 0.4) }
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: ChannelLooks.avatarInitials(root.name)
            color: "white"
            font.family: TarvoType.displaySmall.font.family
            font.pixelSize: TarvoType.displaySmall.font.pixelSize
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.5
            scale: Math.min(1, (root.width - 12) / Math.max(1, implicitWidth), (root.height - 12) / Math.max(1, implicitHeight))
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        visible: logo.status === Image.Ready
        color: root.canonicalLogo && root.canonicalLogo.d ? TarvoColors.logoBacking : TarvoColors.bgSecondary
        clip: true
        Image {
            id: logo
            objectName: "avatarLogo"
            anchors.fill: parent
            anchors.margins: TarvoSpacing.sm
            source: root.address
            sourceSize.width: 160; sourceSize.height: 160
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
    }
}
