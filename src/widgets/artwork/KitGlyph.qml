import QtQuick
import TarvoTV

// A Material icon glyph by name at `size` px, for the artwork, card, belt and hero views.
Text {
    textFormat: Text.PlainText
    property string name: ""
    property real size: 24

    text: TarvoIcons.glyph(name)
    font.family: TarvoIcons.family
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    lineHeightMode: Text.FixedHeight
    lineHeight: size
    color: "white"
}
