import QtQuick
import TarvoTV

// An upper-cased label on a coloured pill with a soft glow of its colour.
Item {
    id: badge

    property string text: ""
    property color tone: TarvoColors.accent
    // The overlay's badges are larger than the slides'.
    property bool large: false

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 12
    visible: text !== ""

    // Stands in for the glow (alpha 0.5, blur 12, spread -2).
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 8
        color: Qt.rgba(badge.tone.r, badge.tone.g, badge.tone.b, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: badge.tone
    }
    StyledText {
        id: label
        anchors.centerIn: parent
        text: badge.text.toUpperCase()
        textStyle: TarvoType.labelSmall
        font.pixelSize: badge.large ? 15 : TarvoType.labelSmall.pixelSize
        lineHeight: badge.large ? 18 : TarvoType.labelSmall.lineHeight
        font.weight: 800
        font.letterSpacing: Strings.letterSpacing(1.4, Strings.revision)
        color: TarvoColors.onAccent
    }
}
