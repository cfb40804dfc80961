import QtQuick
import TarvoTV

// A friend's round avatar: the first letter of the shown name.
Rectangle {
    id: avatar
    property string initial: ""
    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: TarvoColors.bgTertiary
    StyledText {
        anchors.centerIn: parent
        text: avatar.initial
        textFormat: Text.PlainText
        textStyle: TarvoType.titleMedium
        font.bold: true
        color: "white"
    }
}
