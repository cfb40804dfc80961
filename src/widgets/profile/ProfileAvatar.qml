import QtQuick
import TarvoTV

// A round profile picture drawn from an avatar token: the letter or icon in white on the token's
// colour; a token it cannot read shows a person on the accent-muted colour. Sizes follow the
// 96 px picture: the letter at 40 % of it, an icon at half.
Rectangle {
    id: avatar
    property string token: ""
    property real size: 96
    property bool highlighted: false

    readonly property var look: AvatarToken.describe(token)

    width: size
    height: size
    radius: size / 2
    color: look.kind === "other" ? TarvoColors.accentMuted : look.colour
    border.width: highlighted ? 3 : 0
    border.color: "white"

    StyledText {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        visible: avatar.look.kind === "letter"
        text: avatar.look.letter
        textFormat: Text.PlainText
        textStyle: TarvoType.displayMedium
        font.pixelSize: avatar.size * 0.4
        font.weight: 700
        color: "white"
    }
    TarvoIcon {
        objectName: "avatarIcon"
        anchors.centerIn: parent
        visible: avatar.look.kind !== "letter"
        name: avatar.look.icon
        size: avatar.size * 0.5
        color: "white"
    }
}
