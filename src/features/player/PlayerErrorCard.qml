pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Player

// The card over the video when playback failed: what went wrong and the ways out.
FocusScope {
    id: card
    required property PlayerScreenState screen

    objectName: "playerErrorCard"
    anchors.centerIn: parent
    width: Math.min(parent.width - 64, 720)
    height: column.implicitHeight + 2 * TarvoSpacing.xl

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: TarvoColors.bgSecondary
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: TarvoSpacing.xl
        spacing: 0

        TarvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: card.screen.takeover ? "devices_other" : "error_outline"
            size: 48
            color: card.screen.takeover ? TarvoColors.accent : TarvoColors.error
        }
        Item { width: 1; height: TarvoSpacing.lg }
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: TarvoType.titleLarge
            text: card.screen.cardTitle
        }
        Item { width: 1; height: TarvoSpacing.sm }
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            maximumLineCount: card.screen.cardMessage.indexOf("\n") >= 0 ? 20 : 8
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            text: card.screen.cardMessage
        }
        Item { width: 1; height: TarvoSpacing.xl }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: TarvoSpacing.lg
            Repeater {
                model: card.screen.cardButtons
                PlayerCardButton {
                    required property var modelData
                    required property int index
                    objectName: "cardButton_" + modelData.action
                    iconName: modelData.icon
                    label: modelData.label
                    filled: modelData.filled
                    focus: index === 0
                    onSelect: card.screen.cardAction(modelData.action)
                }
            }
        }
    }
}
