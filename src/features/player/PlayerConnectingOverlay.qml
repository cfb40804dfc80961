import QtQuick
import TarvoTV

// Shown while the stream waits for its first picture, and through every reconnect wait.
Column {
    id: overlay
    property bool reconnecting: false

    objectName: "playerConnecting"
    anchors.centerIn: parent
    width: Math.min(parent.width - 64, 560)
    padding: TarvoSpacing.xl
    spacing: 0

    PlayerSpinner {
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Item { width: 1; height: TarvoSpacing.lg }
    StyledText {
        width: parent.width - 2 * TarvoSpacing.xl
        horizontalAlignment: Text.AlignHCenter
        textStyle: TarvoType.bodyMedium
        color: TarvoColors.textSecondary
        text: overlay.reconnecting ? Strings.tr("reconnecting") : Strings.tr("connecting") // qmllint disable type
    }
    Item { width: 1; height: 6; visible: overlay.reconnecting }
    StyledText {
        visible: overlay.reconnecting
        width: parent.width - 2 * TarvoSpacing.xl
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textStyle: TarvoType.bodySmall
        color: TarvoColors.textTertiary
        text: Strings.tr("reconnecting_line_hint") // qmllint disable type
    }
}
