import QtQuick
import TarvoTV

// "Shared by Ana" with a gift icon: a pill near the top of a title page that came from a share.
Rectangle {
    id: banner
    objectName: "sharedByBanner"
    property string senderName: ""

    visible: senderName !== ""
    implicitWidth: row.implicitWidth + 2 * TarvoSpacing.lg
    implicitHeight: row.implicitHeight + 2 * TarvoSpacing.sm
    radius: TarvoRadii.pill
    color: TarvoColors.withAlpha(TarvoColors.accent, 0.9)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TarvoSpacing.sm
        TarvoIcon { name: "card_giftcard"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        StyledText {
            objectName: "sharedByText"
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.tr("shared_by_banner", Strings.revision).replace("%s", banner.senderName)
            textStyle: TarvoType.bodyMedium
            textFormat: Text.PlainText
            color: "white"
        }
    }
}
