import QtQuick
import TarvoTV

// The artwork of a share in a list: a logo box for a channel (the logo fitted whole), a poster
// box for a film or series (the poster cropped to cover); the kind icon when there is none or
// it fails to load.
Rectangle {
    id: thumb
    property string kind: ""
    property string logo: ""
    readonly property bool channel: kind === "channel"

    implicitWidth: channel ? 64 : 54
    implicitHeight: channel ? 48 : 72
    radius: TarvoRadii.card
    color: TarvoColors.bgTertiary
    clip: true
    Artwork {
        anchors.fill: parent
        url: thumb.logo
        icon: thumb.channel ? "tv" : (thumb.kind === "series" ? "video_library" : "movie")
        iconColor: TarvoColors.textTertiary
        fit: thumb.channel ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        decodeWidth: 160
    }
}
