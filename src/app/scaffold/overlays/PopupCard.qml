import QtQuick
import TarvoTV

// The card of the reminder and recording-soon popups: at the bottom centre, text at most 420 px.
Rectangle {
    id: card
    default property alias content: column.data
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: TarvoSpacing.xl
    width: Math.min(420 + 40, (parent ? parent.width : 460) - 32)
    height: column.implicitHeight + 40
    radius: TarvoRadii.popup
    color: TarvoColors.bgSecondary
    border.color: Qt.rgba(1, 1, 1, 0.08)
    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: TarvoSpacing.sm
    }
}
