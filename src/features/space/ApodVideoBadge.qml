import QtQuick
import TarvoTV

// "Video", on a picture-of-the-day entry that is a video.
Rectangle {
    objectName: "apodVideoBadge"
    radius: 6
    color: TarvoColors.withAlpha(TarvoColors.accent, 0.18)
    width: label.implicitWidth + 16
    height: label.implicitHeight + 4
    StyledText { id: label; anchors.centerIn: parent; text: Strings.tr("nasa_video", Strings.revision); textStyle: TarvoType.labelSmall; color: TarvoColors.accent }
}
