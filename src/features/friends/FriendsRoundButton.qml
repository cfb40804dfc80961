import QtQuick
import TarvoTV

// A round icon button of the friends pages, with an optional red count badge at its top corner.
TarvoFocusable {
    id: button
    property string icon: ""
    property int badge: 0
    borderRadius: 22
    implicitWidth: 44
    implicitHeight: 44

    Rectangle {
        width: 44
        height: 44
        radius: 22
        color: TarvoColors.bgTertiary
        TarvoIcon { anchors.centerIn: parent; name: button.icon; size: 22; color: "white" }
        Rectangle {
            objectName: "friendsBadge"
            visible: button.badge > 0
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: -4
            anchors.topMargin: -4
            height: 20
            width: Math.max(20, badgeText.implicitWidth + TarvoSpacing.sm)
            radius: 10
            color: TarvoColors.error
            StyledText {
                id: badgeText
                objectName: "friendsBadgeText"
                anchors.centerIn: parent
                text: String(button.badge)
                textFormat: Text.PlainText
                textStyle: TarvoType.labelSmall
                color: "white"
            }
        }
    }
}
