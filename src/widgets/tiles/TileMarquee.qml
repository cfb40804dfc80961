import QtQuick
import TarvoTV

// The live tile's own name line: centred when it fits, else it slides to its end over 3 s
// and back over 3 s, without pause.
Item {
    id: root
    property string text: ""
    property alias font: line.font
    readonly property real overflow: line.implicitWidth - width
    readonly property bool scrolling: width > 0 && overflow > 1
    property real v
    clip: true

    Text {
        textFormat: Text.PlainText
        id: line
        objectName: "marqueeLine"
        text: root.text
        color: "white"
        wrapMode: Text.NoWrap
        anchors.verticalCenter: parent.verticalCenter
        x: root.scrolling ? -root.overflow * root.v : (root.width - implicitWidth) / 2
        style: Text.Raised
        styleColor: TarvoColors.shadow
    }
    SequentialAnimation on v {
        running: root.scrolling
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 3000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 3000; easing.type: Easing.InOutQuad }
    }
}
