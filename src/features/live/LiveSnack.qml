import QtQuick
import TarvoTV

// A floating message at the bottom of its parent for a few seconds; a new one replaces it.
Rectangle {
    id: snack
    property int showMs: 3000
    readonly property alias text: snackText.text

    function show(text, ms) {
        snackText.text = text
        snackTimer.interval = ms > 0 ? ms : snack.showMs
        snack.visible = true
        snackTimer.restart()
    }

    visible: false
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: TarvoSpacing.lg
    width: Math.min((parent ? parent.width : 0) - 2 * TarvoSpacing.md, snackText.implicitWidth + 2 * TarvoSpacing.lg)
    height: 44
    radius: TarvoRadii.card
    color: TarvoColors.bgTertiary
    StyledText {
        id: snackText
        anchors.centerIn: parent
        width: parent.width - 2 * TarvoSpacing.md
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
    }
    Timer { id: snackTimer; onTriggered: snack.visible = false }
}
