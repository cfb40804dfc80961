import QtQuick
import TarvoTV
import TarvoTV.App

// The friend and share banner at the bottom right; a horizontal swipe dismisses it.
Item {
    id: host
    property NotificationBanners banners
    Rectangle {
        objectName: "notificationBanner"
        visible: host.banners && host.banners.visible
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: TarvoSpacing.xl
        anchors.bottomMargin: TarvoSpacing.xl
        width: host.width - 24 - Math.max(12, host.width - 420 - 24)
        height: row.implicitHeight + 28
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
        DragHandler {
            yAxis.enabled: false
            onActiveChanged: if (!active && Math.abs(centroid.position.x - centroid.pressPosition.x) > 40) host.banners.dismiss()
        }
        Row {
            id: row
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10
            OverlayIcon { name: host.banners ? host.banners.icon : ""; size: 20; color: TarvoColors.accent }
            Column {
                width: parent.width - 30
                StyledText {
                    visible: text !== ""
                    text: host.banners ? host.banners.kindLabel : ""
                    font.pixelSize: 11; font.weight: 700; font.letterSpacing: 1.1
                    color: TarvoColors.accent
                }
                StyledText {
                    width: parent.width
                    text: host.banners ? host.banners.message : ""
                    color: "white"; font.weight: 600
                    wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight
                }
            }
        }
    }
}
