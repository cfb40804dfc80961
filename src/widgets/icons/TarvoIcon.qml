import QtQuick
import TarvoTV

// One Material icon by name ("live_tv", "swap_horiz"), drawn from the icon font at `size` px
// in `color`. An unknown name draws nothing but keeps its box, so layouts do not jump.
Text {
    id: icon
    property string name: ""
    property real size: 24

    readonly property bool known: TarvoIcons.has(name)

    text: TarvoIcons.glyph(name)
    font.family: TarvoIcons.family
    font.pixelSize: size
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    // The glyph box is square; the font's line metrics would otherwise pad it vertically.
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    lineHeightMode: Text.FixedHeight
    lineHeight: size
    renderType: Text.QtRendering
}
