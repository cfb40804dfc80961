import QtQuick
import TarvoTV

// The product name as text: "Tarvo" in the display style's own colour, "TV" in the accent.
// Stands in wherever the logo picture cannot be drawn.
Text {
    id: wordmark
    property real fontSize: 40

    readonly property var textStyle: TarvoType.displayLarge

    textFormat: Text.StyledText
    font.family: textStyle.family
    font.weight: textStyle.weight
    font.letterSpacing: textStyle.letterSpacing
    font.pixelSize: Math.max(1, fontSize)
    color: textStyle.color
    maximumLineCount: 1
    elide: Text.ElideNone
    text: "Tarvo<font color=\"" + TarvoColors.accent + "\">TV</font>"
    Accessible.name: "TarvoTV"
}
