import QtQuick
import TarvoTV

// One Material icon by name ("live_tv", "swap_horiz"), drawn from the icon font at `size` px
// in `color`. An unknown name draws nothing but keeps its box, so layouts do not jump.
// An Item around the glyph: a Text's implicit size follows its font metrics and cannot be set.
Item {
    id: icon
    property string name: ""
    property real size: 24
    property alias color: glyph.color

    readonly property bool known: TarvoIcons.has(name)
    // A mark that points along the reading (a back arrow, a chevron) turns round right to left,
    // where the reading starts from the other side.
    property bool mirrorsRightToLeft: false

    implicitWidth: size
    implicitHeight: size
    transform: Scale { origin.x: icon.width / 2; xScale: icon.mirrorsRightToLeft && icon.LayoutMirroring.enabled ? -1 : 1 }

    Text {
        textFormat: Text.PlainText
        id: glyph
        anchors.centerIn: parent
        text: TarvoIcons.glyph(icon.name)
        font.family: TarvoIcons.family
        font.pixelSize: icon.size
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        renderType: Text.QtRendering
    }
}
