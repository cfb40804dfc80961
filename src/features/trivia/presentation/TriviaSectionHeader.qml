import QtQuick
import TarvoTV

// A section label of the trivia home, in upper case.
StyledText {
    topPadding: 12
    textStyle: TarvoType.labelSmall
    color: TarvoColors.textTertiary
}
