pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Recordings

// Above the files: the PC note, a banner per running record-now and the booked rows under
// their heading.
Column {
    id: header

    required property RecordingsScreenState logic
    readonly property alias active: activeRepeater
    readonly property alias scheduled: scheduledRepeater

    bottomPadding: 8

    RecordingsPcNote {}
    Item { width: 1; height: 8 }
    Repeater {
        id: activeRepeater
        model: header.logic.active
        delegate: ActiveRecordingBanner {
            required property int index
            width: header.width
            onStop: header.logic.stop(index)
        }
    }
    StyledText {
        objectName: "scheduledHeading"
        visible: scheduledRepeater.count > 0
        width: header.width
        topPadding: 4
        bottomPadding: 8
        text: Strings.tr("scheduled_recordings", Strings.revision)
        textStyle: TarvoType.titleMedium
        color: "white"
        horizontalAlignment: Text.AlignLeft
    }
    Repeater {
        id: scheduledRepeater
        model: header.logic.scheduled
        delegate: ScheduledRecordingCard {
            required property int index
            width: header.width
            onSelect: header.logic.askCancel(index)
        }
    }
}
