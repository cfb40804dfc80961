import QtQuick
import TarvoTV

// A mode button of the live header: icon, label scaled to fit and an optional red count.
TarvoFocusable {
    id: root
    property string label: ""
    property string iconName: ""
    property color iconColor: "transparent"
    property int badge: 0

    borderRadius: TarvoRadii.card

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: root.focused ? TarvoColors.accent : TarvoColors.bgSecondary
        border.width: root.focused ? 0 : 1
        border.color: TarvoColors.bgTertiary

        Row {
            id: content
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            readonly property color ink: root.focused ? "white" : TarvoColors.textSecondary
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 18
                color: root.iconColor.a > 0 ? root.iconColor : content.ink
            }
            StyledText {
                objectName: "headerButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                width: Math.min(implicitWidth,
                                root.width - 2 * TarvoSpacing.sm - 26 - (badgePill.visible ? badgePill.width + 4 : 0))
                elide: Text.ElideRight
                color: content.ink
                text: root.label
            }
            Rectangle {
                id: badgePill
                objectName: "headerButtonBadge"
                visible: root.badge > 0
                anchors.verticalCenter: parent.verticalCenter
                height: 18
                width: Math.max(18, count.implicitWidth + 10)
                radius: 9
                color: TarvoColors.error
                StyledText {
                    id: count
                    anchors.centerIn: parent
                    textStyle: TarvoType.labelSmall
                    color: "white"
                    text: String(root.badge)
                }
            }
        }
    }
}
