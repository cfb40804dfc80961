import QtQuick
import TarvoTV

// A channel's cell in the grid's logo column: the resolved logo (on a light plate when asked),
// the drawn TV set while it loads, when it fails and when no logo is known; the cursor row's
// cell is tinted with a bar of the accent on its leading edge.
Item {
    id: cell

    property string name: ""
    property string logo: ""
    property bool plate: false
    property bool current: false

    Rectangle {
        anchors.fill: parent
        color: cell.current ? TarvoColors.withAlpha(TarvoColors.accent, 0.18) : "transparent"
    }
    Rectangle {
        width: 3
        height: parent.height
        color: cell.current ? TarvoColors.accent : "transparent"
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 0.5
        color: TarvoColors.menuDivider
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 5
        LiveTvTile {
            anchors.fill: parent
            visible: picture.status !== Image.Ready
            name: cell.name
        }
        Rectangle {
            anchors.fill: parent
            visible: cell.plate && picture.status === Image.Ready
            radius: TarvoRadii.chip
            color: TarvoColors.logoBacking
        }
        Image {
            id: picture
            anchors.fill: parent
            anchors.margins: cell.plate ? 3 : 0
            source: cell.logo
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 160
            asynchronous: true
            cache: true
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
}
