import QtQuick
import TarvoTV

// The heading of the recently-watched list, under its switch pill.
StyledText {
    objectName: "recentlyWatchedHeading"
    textStyle: TarvoType.displaySmall
    text: Strings.tr("recently_watched", Strings.revision)
}
