import QtQuick
import TarvoTV
import TarvoTV.Live

// The preview pane until it lands: the chosen channel's name, and whether its preview would play.
Rectangle {
    id: preview
    required property LiveScreenState screenState
    objectName: "livePreviewStandIn"
    radius: TarvoRadii.card
    color: TarvoColors.bgSecondary

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * TarvoSpacing.lg
        spacing: TarvoSpacing.sm
        TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "live_tv"; size: 48 }
        StyledText {
            objectName: "livePreviewName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textStyle: TarvoType.titleMedium
            text: preview.screenState.previewName
        }
    }
}
