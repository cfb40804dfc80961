import QtQuick
import TarvoTV

// Shown while the stream waits for its first picture, and through every reconnect wait. The
// texts sit on a dark rounded backing, in light ink whatever the palette, so they stay readable
// over a frozen bright picture.
Item {
    id: overlay
    property bool reconnecting: false

    objectName: "playerConnecting"
    anchors.centerIn: parent
    width: Math.min(parent.width - 64, 560)
    height: column.implicitHeight

    Rectangle {
        objectName: "playerConnectingBacking"
        anchors.centerIn: column
        width: Math.min(overlay.width, Math.max(message.implicitWidth, hint.visible ? hint.implicitWidth : 0)
                        + 2 * TarvoSpacing.xl)
        height: column.implicitHeight
        radius: 12
        color: TarvoColors.scrim
    }

    Column {
        id: column
        width: parent.width
        padding: TarvoSpacing.xl
        spacing: 0

        PlayerSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item { width: 1; height: TarvoSpacing.lg }
        StyledText {
            id: message
            objectName: "playerConnectingText"
            width: parent.width - 2 * TarvoSpacing.xl
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: TarvoType.bodyMedium
            color: "white"
            text: overlay.reconnecting ? Strings.tr("reconnecting", Strings.revision) : Strings.tr("connecting", Strings.revision)
        }
        Item { width: 1; height: 6; visible: overlay.reconnecting }
        StyledText {
            id: hint
            visible: overlay.reconnecting
            width: parent.width - 2 * TarvoSpacing.xl
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: TarvoType.bodySmall
            color: Qt.rgba(1, 1, 1, 0.75)
            text: Strings.tr("reconnecting_line_hint", Strings.revision)
        }
    }
}
