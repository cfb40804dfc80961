import QtQuick
import TarvoTV

// What an artwork shows while it loads and whenever it has nothing to show: the palette's
// gradient with, by precedence, the adult mark, the app's mark or the caller's icon.
Rectangle {
    id: root

    property bool adult: false
    property bool brand: false
    property string icon: "movie"
    property color iconColor: TarvoColors.textTertiary

    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0; color: TarvoColors.bgSecondary }
        GradientStop { position: 1; color: TarvoColors.bgTertiary }
    }

    // No picture of adult content is ever drawn: a neutral card with an age mark instead.
    Rectangle {
        objectName: "adultPlaceholder"
        anchors.fill: parent
        visible: root.adult
        color: TarvoColors.adultPlaceholder
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "18+"
            color: TarvoColors.error
            font.pixelSize: Math.max(12, Math.min(root.width, root.height) * 0.22)
            font.weight: Font.Black
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "brandPlaceholder"
        anchors.centerIn: parent
        visible: !root.adult && root.brand
        width: root.width * 0.62
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 6
        font.pixelSize: 40
        font.family: "Manrope"
        font.weight: Font.ExtraBold
        opacity: 0.9
        color: TarvoColors.textTertiary
        text: "TarvoTV"
    }

    KitGlyph {
        objectName: "iconPlaceholder"
        anchors.centerIn: parent
        visible: !root.adult && !root.brand
        name: root.icon
        size: 32
        color: root.iconColor
    }
}
