import QtQuick
import TarvoTV

// A section label of the trivia home, in upper case.
StyledText {
    // Full width, so a right-to-left page starts it at the right.
    width: parent ? parent.width : implicitWidth
    horizontalAlignment: Text.AlignLeft
    topPadding: 12
    textStyle: TarvoType.labelSmall
    color: TarvoColors.textTertiary
}
