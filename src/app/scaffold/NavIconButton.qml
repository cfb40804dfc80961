import QtQuick
import QtQuick.Controls
import TarvoTV

// A round icon button of the navigation bars, with a hover tooltip and an optional count badge.
TarvoFocusable {
    id: button
    property string icon: ""
    property string tooltip: ""
    // Empty for no badge.
    property string badge: ""

    borderRadius: 20
    implicitWidth: 40
    implicitHeight: 40

    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip

    Item {
        width: 40
        height: 40
        TarvoIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 22
            color: TarvoColors.textSecondary
        }
        Rectangle {
            objectName: "navBadge"
            visible: button.badge.length > 0
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 4
            anchors.rightMargin: 4
            radius: 999
            color: TarvoColors.accent
            width: Math.max(16, badgeText.implicitWidth + 10)
            height: Math.max(16, badgeText.implicitHeight + 2)
            StyledText {
                id: badgeText
                objectName: "navBadgeText"
                anchors.centerIn: parent
                textStyle: TarvoType.bodySmall
                font.pixelSize: 10
                font.weight: 700
                color: TarvoColors.onAccent
                text: button.badge
            }
        }
    }
}
