import QtQuick
import TarvoTV
import TarvoTV.Space

// The picture of an entry with cover fit; a video never loads a picture and shows its
// placeholder, an entry without one (or one that fails) the blank placeholder.
Item {
    id: box
    property string url: ""
    property bool video: false
    property int decodeWidth: 400
    clip: true

    Rectangle {
        anchors.fill: parent
        visible: box.video || picture.status !== Image.Ready
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0.0; color: SpaceLook.videoTop }
            GradientStop { position: 1.0; color: SpaceLook.videoBottom }
        }
        Column {
            anchors.centerIn: parent
            spacing: 8
            TarvoIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: box.video ? "play_circle" : (picture.status === Image.Error ? "broken_image" : "image")
                size: box.video ? 44 : 40
                color: box.video ? TarvoColors.textSecondary : TarvoColors.textTertiary
            }
            ApodVideoBadge { anchors.horizontalCenter: parent.horizontalCenter; visible: box.video }
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: !box.video && status === Image.Ready
        source: box.video ? "" : box.url
        sourceSize.width: box.decodeWidth
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
}
