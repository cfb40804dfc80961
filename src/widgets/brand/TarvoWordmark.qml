import QtQuick
import TarvoTV

// The product name as text: "Tarvo" in the display style's own colour, "TV" in the accent.
// Stands in wherever the logo picture cannot be drawn. Two plain texts side by side: the accent
// once went into rich-text markup, and turning the colour into text inside a binding that was made
// between frames crashed Qt 6.4's script engine now and then. A name does not mirror right to left.
Row {
    id: wordmark
    property real fontSize: 40

    readonly property var textStyle: TarvoType.displayLarge

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Accessible.role: Accessible.StaticText
    Accessible.name: "TarvoTV"

    Text {
        font.family: wordmark.textStyle.family
        font.weight: wordmark.textStyle.weight
        font.letterSpacing: wordmark.textStyle.letterSpacing
        font.pixelSize: Math.max(1, wordmark.fontSize)
        color: wordmark.textStyle.color
        textFormat: Text.PlainText
        text: "Tarvo"
    }
    Text {
        font.family: wordmark.textStyle.family
        font.weight: wordmark.textStyle.weight
        font.letterSpacing: wordmark.textStyle.letterSpacing
        font.pixelSize: Math.max(1, wordmark.fontSize)
        color: TarvoColors.accent
        textFormat: Text.PlainText
        text: "TV"
    }
}
