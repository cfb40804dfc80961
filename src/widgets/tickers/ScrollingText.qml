import QtQuick
import TarvoTV

// One line that, when too long for its box, rests, slides to its end, rests and slides back.
// It takes no input; the timing lives in ScrollingTextDriver.
Item {
    id: root
    property string text: ""
    property var textStyle: TarvoType.bodyMedium
    property alias color: line.color
    readonly property alias driver: driver

    implicitHeight: line.implicitHeight
    implicitWidth: line.implicitWidth
    clip: true

    ScrollingTextDriver {
        id: driver
        text: root.text
        shown: root.visible
        overflow: root.width > 0 ? Math.max(0, line.implicitWidth - root.width) : -1
        onJump: (to) => { slide.stop(); line.x = -to }
        onAnimate: (to, ms, easeOut) => {
            slide.stop()
            slide.to = -to
            slide.duration = ms
            slide.easing.type = easeOut ? Easing.OutCubic : Easing.Linear
            slide.start()
        }
    }

    StyledText {
        id: line
        objectName: "scrollingLine"
        textStyle: root.textStyle
        // Channel, programme and category names come from outside: never read as markup.
        textFormat: Text.PlainText
        text: root.text
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        anchors.verticalCenter: parent.verticalCenter
    }
    NumberAnimation { id: slide; target: line; property: "x" }

    Component.onCompleted: Later.call(driver.start)
    Component.onDestruction: driver.stop()
}
