import QtQuick
import TarvoTV

// A Text drawn in one of the TarvoType styles (font, colour and fixed line height together).
// Plain text: names and titles come from providers, and markup in them ("<img src=…>", "<b>")
// must show as the characters it is, never fetch or format anything.
Text {
    property var textStyle: TarvoType.bodyMedium

    textFormat: Text.PlainText
    // The style's font part by part: a use that sets one part of the font (`font.weight:
    // Font.Bold`) replaces a binding of the whole font, and the text then fell back to the
    // system's default family and size.
    font.family: textStyle.family
    font.pixelSize: textStyle.pixelSize
    font.weight: textStyle.weight
    font.letterSpacing: textStyle.letterSpacing
    color: textStyle.color
    lineHeightMode: Text.FixedHeight
    lineHeight: textStyle.lineHeight
}
