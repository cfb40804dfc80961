import QtQuick
import TarvoTV

// A short message at the bottom of a linking page for a few seconds; a new one replaces it.
Rectangle {
    id: snack
    objectName: "deviceSnack"
    readonly property string text: snackText.text

    function show(message) {
        snackText.text = message
        snack.visible = true
        snackTimer.restart()
    }

    visible: false
    z: 100
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: TarvoSpacing.lg
    width: Math.min((parent ? parent.width : 0) - 2 * TarvoSpacing.md, snackText.implicitWidth + 2 * TarvoSpacing.lg)
    height: 44
    radius: TarvoRadii.card
    color: TarvoColors.bgTertiary
    StyledText {
        id: snackText
        objectName: "deviceSnackText"
        anchors.centerIn: parent
        width: parent.width - 2 * TarvoSpacing.md
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
    }
    Timer { id: snackTimer; interval: 3000; onTriggered: snack.visible = false }
}
