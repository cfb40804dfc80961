import QtQuick
import TarvoTV

// The faint pictogram that drifts on a live tile along the channel's own slow ellipse. Icon and
// motion are decided once, when the view is first built.
Item {
    id: root
    property string name: ""
    property real size: 48

    property string icon: ""
    property var m: ({ phase: 0, ax: 0, ay: 0, rot: 0, periodMs: 5000 })
    property real t

    width: size
    height: size

    Component.onCompleted: {
        icon = ChannelLooks.genreIcon(name)
        m = ChannelLooks.motion(name)
        cycle.duration = m.periodMs
        cycle.start()
    }

    NumberAnimation on t { id: cycle; from: 0; to: 1; loops: Animation.Infinite; running: false }

    readonly property real theta: t * 2 * Math.PI + m.phase

    TarvoIcon {
        objectName: "motifIcon"
        anchors.fill: parent
        name: root.icon
        size: root.size
        color: Qt.rgba(1, 1, 1, 0.28)
        rotation: Math.sin(root.theta) * root.m.rot * 180 / Math.PI
        transform: Translate { x: root.m.ax * Math.sin(root.theta); y: root.m.ay * Math.cos(root.theta) }
    }
}
