import QtQuick
import TarvoTV

// The player's message line: one short message at a time, white on the tertiary background,
// floating above the bottom bar; a new message replaces the one shown.
Rectangle {
    id: snack
    property string text: ""

    objectName: "playerSnack"
    visible: text.length > 0
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 120
    width: Math.min(label.implicitWidth + 2 * TarvoSpacing.lg, parent.width - 2 * TarvoSpacing.xl)
    height: label.implicitHeight + 2 * TarvoSpacing.md
    radius: TarvoRadii.card
    color: TarvoColors.bgTertiary

    StyledText {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, snack.width - 2 * TarvoSpacing.lg)
        elide: Text.ElideRight
        textStyle: TarvoType.bodyMedium
        color: "white"
        // Messages name channels and programmes as the provider wrote them.
        textFormat: Text.PlainText
        text: snack.text
    }
}
