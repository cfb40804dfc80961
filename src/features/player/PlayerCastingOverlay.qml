import QtQuick
import TarvoTV
import TarvoTV.Player

// What the player shows while a receiver plays the item: the receiver's name, the title and
// subtitle, and "Stop casting", which stops casting and leaves the player.
FocusScope {
    id: overlay
    objectName: "playerCastingOverlay"
    required property PlayerSideActions actions

    anchors.fill: parent

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        TarvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cast_connected"
            size: 60
            color: TarvoColors.accent
        }
        Item { width: 1; height: 18 }
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: "white"
            font.pixelSize: 20
            font.weight: Font.Bold
            text: overlay.actions.castingHeadline
        }
        Item { width: 1; height: 10; visible: titleText.visible }
        StyledText {
            id: titleText
            width: parent.width
            visible: overlay.actions.castingTitle !== ""
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: overlay.actions.castingTitle
        }
        Item { width: 1; height: 4; visible: subtitleText.visible }
        StyledText {
            id: subtitleText
            width: parent.width
            visible: overlay.actions.castingSubtitle !== ""
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textSecondary
            maximumLineCount: 1
            elide: Text.ElideRight
            text: overlay.actions.castingSubtitle
        }
        Item { width: 1; height: 26 }
        PlayerCardButton {
            objectName: "playerStopCasting"
            anchors.horizontalCenter: parent.horizontalCenter
            focus: true
            filled: true
            iconName: "stop"
            label: Strings.tr("stop_casting", Strings.revision)
            onSelect: overlay.actions.stopCasting()
        }
    }
}
