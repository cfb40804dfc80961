pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// One dot per row of `model` (the carousel's slides); the current one is a wider bar in the accent.
Row {
    id: dots

    property QtObject model: null
    property int current: 0

    Repeater {
        model: dots.model
        Item {
            required property int index
            width: bar.width + 6
            height: 6
            Rectangle {
                id: bar
                objectName: "heroDot" + parent.index
                x: 3
                width: parent.index === dots.current ? 18 : 6
                height: 6
                radius: 3
                color: parent.index === dots.current ? TarvoColors.accent
                                                     : TarvoColors.withAlpha(TarvoColors.textTertiary, 0.5)
                Behavior on width { NumberAnimation { duration: 250 } }
            }
        }
    }
}
