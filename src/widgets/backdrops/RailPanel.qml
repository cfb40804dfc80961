import QtQuick
import TarvoTV

// Two panes: a side rail beside the content on wide screens, a strip above it on narrow ones.
// `rail` is a Component; it reads `railAxis` (Qt.Vertical beside, Qt.Horizontal above).
Item {
    id: root
    property Component rail: null
    default property alias content: contentBox.data
    property real railWidth: 300
    property real stripHeight: 108
    property real breakpoint: 600

    readonly property bool wide: width >= breakpoint
    readonly property int railAxis: wide ? Qt.Vertical : Qt.Horizontal

    Loader {
        id: railBox
        objectName: "railBox"
        x: 0
        y: 0
        width: root.wide ? root.railWidth : root.width
        height: root.wide ? root.height : root.stripHeight
        sourceComponent: root.rail
        property int railAxis: root.railAxis
    }

    Item {
        id: contentBox
        objectName: "railContent"
        x: root.wide ? root.railWidth + 16 : 0
        y: root.wide ? 0 : root.stripHeight + 12
        width: Math.max(0, root.wide ? root.width - root.railWidth - 16 : root.width)
        height: Math.max(0, root.wide ? root.height : root.height - root.stripHeight - 12)
    }
}
