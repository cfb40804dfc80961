pragma ComponentBehavior: Bound

import QtQuick

// Five white dots with a wave of size and brightness running through them once every 1.3 s:
// dot i shows now what dot 0 shows i × 260 ms later.
Row {
    id: dots
    property real phase

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1300
        loops: Animation.Infinite
    }

    Repeater {
        model: 5
        Item {
            required property int index
            readonly property real s: (Math.sin(2 * Math.PI * ((dots.phase + index / 5) % 1)) + 1) / 2
            width: 23
            height: 11
            Rectangle {
                anchors.centerIn: parent
                width: 11
                height: 11
                radius: 5.5
                color: "white"
                scale: 0.7 + 0.3 * parent.s
                opacity: 0.35 + 0.65 * parent.s
            }
        }
    }
}
