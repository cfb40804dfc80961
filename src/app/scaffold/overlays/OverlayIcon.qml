import QtQuick
import TarvoTV

// An icon-font glyph in a square box of `size` px.
Item {
    property string name: ""
    property real size: 24
    property color color: "white"
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: TarvoIcons.glyph(parent.name)
        font.family: TarvoIcons.family
        font.pixelSize: parent.size
        color: parent.color
        renderType: Text.QtRendering
    }
}
