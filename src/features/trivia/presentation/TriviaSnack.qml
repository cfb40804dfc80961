import QtQuick
import TarvoTV

// A message at the bottom of a trivia page for three seconds.
Rectangle {
    id: snack

    property string text: ""

    function show(message) {
        snack.text = message
        snack.visible = true
        hide.restart()
    }

    objectName: "triviaSnack"
    visible: false
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 32
    width: Math.min(parent.width - 32, label.implicitWidth + 48)
    height: 48
    radius: 12
    color: TarvoColors.bgTertiary
    StyledText {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, snack.width - 32)
        elide: Text.ElideRight
        textStyle: TarvoType.bodyMedium
        color: "white"
        text: snack.text
    }
    Timer { id: hide; interval: 3000; onTriggered: snack.visible = false }
}
