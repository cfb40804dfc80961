import QtQuick

// A small named icon drawn as a glyph, so the kit needs no icon font.
Text {
    textFormat: Text.PlainText
    property string name: ""
    property real size: 18

    readonly property var glyphs: ({
        "backspace": "\u232B", "caps": "\u21EA", "clipboard": "\u2398", "check": "\u2713",
        "keyboard": "\u2328", "search": "\u2315", "lock": "\u26BF", "pin": "\u2317",
        "dialpad": "\u2317", "close": "\u2715"
    })

    text: glyphs[name] !== undefined ? glyphs[name] : ""
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
}
