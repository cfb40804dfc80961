import QtQuick
import TarvoTV
import TarvoTV.App

// The narrow layout's top bar: logo, clock, and the notifications, my-list, favourites and
// settings buttons.
Rectangle {
    id: bar
    objectName: "appBar"
    property real screenWidth: width
    // The bell's count of unacknowledged notifications ("" for none).
    property string notificationsBadge: ""

    signal notifications()
    signal myList()
    signal favourites()
    signal settings()

    color: TarvoColors.bgPrimary
    implicitHeight: 56

    Row {
        x: 8
        width: parent.width - 16
        height: parent.height
        TarvoLogo {
            anchors.verticalCenter: parent.verticalCenter
            height: 34
            label: "TarvoTV"
        }
        Item { width: 12; height: 1 }
        NavClock {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, parent.width - x - buttons.width))
            clip: true
            screenWidth: bar.screenWidth
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        NavIconButton {
            objectName: "appBarNotifications"
            icon: "notifications_none"
            tooltip: Strings.tr("notifications", Strings.revision)
            badge: bar.notificationsBadge
            onSelect: bar.notifications()
        }
        NavIconButton { objectName: "appBarMyList"; icon: "bookmark_border"; tooltip: Strings.tr("my_list", Strings.revision); onSelect: bar.myList() }
        NavIconButton { objectName: "appBarFavourites"; icon: "favorite_border"; tooltip: Strings.tr("favourites", Strings.revision); onSelect: bar.favourites() }
        NavIconButton { objectName: "appBarSettings"; icon: "settings"; tooltip: Strings.tr("settings", Strings.revision); onSelect: bar.settings() }
    }
}
