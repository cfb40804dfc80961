import QtQuick
import TarvoTV

// A Text drawn in one of the TarvoType styles (font, colour and fixed line height together).
Text {
    property var textStyle: TarvoType.bodyMedium

    font: textStyle.font
    color: textStyle.color
    lineHeightMode: Text.FixedHeight
    lineHeight: textStyle.lineHeight
}
