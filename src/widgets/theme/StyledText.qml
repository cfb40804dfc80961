import QtQuick
import TarvoTV

// A Text drawn in one of the TarvoType styles (font, colour and fixed line height together).
// Plain text: names and titles come from providers, and markup in them ("<img src=…>", "<b>")
// must show as the characters it is, never fetch or format anything.
Text {
    property var textStyle: TarvoType.bodyMedium

    textFormat: Text.PlainText
    font: textStyle.font
    color: textStyle.color
    lineHeightMode: Text.FixedHeight
    lineHeight: textStyle.lineHeight
}
