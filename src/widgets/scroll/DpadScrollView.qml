import QtQuick
import TarvoTV

// A vertical list of mostly non-focusable content (an article). On a TV device it takes focus
// and the arrow keys scroll it in steps, letting focus leave at either end.
Flickable {
    id: root

    property real insets: 16
    property real step: 260
    // The device's TV flag; the desktop build leaves the keys alone.
    property bool tvDevice: false
    default property alias content: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * insets
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: tvDevice

    Column {
        id: column
        x: root.insets
        y: root.insets
        width: root.width - 2 * root.insets
    }

    DpadScroller {
        id: scroller
        flickable: root
        step: root.step
    }

    Keys.enabled: tvDevice
    Keys.onPressed: (event) => { event.accepted = scroller.handleKey(event.key) }
    Component.onCompleted: if (tvDevice) Later.call(() => root.forceActiveFocus())
}
