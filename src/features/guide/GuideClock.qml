import QtQuick
import TarvoTV
import TarvoTV.Guide

// The local time over the date ("EEE, d MMM"), aligned to the end of the title bar.
Column {
    id: clock
    objectName: "guideClock"

    GuideClockModel { id: model }

    StyledText {
        anchors.right: parent.right
        textStyle: TarvoType.titleMedium
        color: "white"
        text: model.timeText
    }
    StyledText {
        anchors.right: parent.right
        textStyle: TarvoType.bodySmall
        color: TarvoColors.textSecondary
        text: model.dateText
    }
}
