import QtQuick
import TarvoTV

// A line at the bottom of a manage page that tells the user what went wrong; it stays until the
// page clears it.
Rectangle {
    id: notice
    property string text: ""

    visible: notice.text !== ""
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: TarvoSpacing.lg
    width: Math.min((parent ? parent.width : 0) - 2 * TarvoSpacing.md, label.implicitWidth + 2 * TarvoSpacing.lg)
    height: 44
    radius: TarvoRadii.card
    color: TarvoColors.bgTertiary
    z: 5
    StyledText {
        id: label
        anchors.centerIn: parent
        width: parent.width - 2 * TarvoSpacing.md
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: notice.text
        color: "white"
    }
}
