import QtQuick
import TarvoTV
import TarvoTV.Settings

// One row of a settings page: icon, title, optional subtitle and, when it has an action, the
// count badge and a chevron. A row without an action is inert: no badge, no chevron, no focus.
TarvoFocusable {
    id: tile

    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property bool hasAction: true
    property bool danger: false
    property int badge: 0
    readonly property string badgeText: SettingsKit.badgeText(tile.badge, tile.hasAction)

    width: parent ? parent.width : implicitWidth
    enabled: hasAction
    borderRadius: TarvoRadii.card

    Item {
        width: parent.width
        height: parent.height
        implicitWidth: 480
        implicitHeight: Math.max(56, texts.implicitHeight + 2 * TarvoSpacing.md)
        TarvoIcon {
            id: lead
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            color: tile.danger ? TarvoColors.error : TarvoColors.textSecondary
        }
        Column {
            id: texts
            anchors.left: lead.right
            anchors.leftMargin: TarvoSpacing.lg
            anchors.right: trail.left
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                horizontalAlignment: Text.AlignLeft
                objectName: "settingsTileTitle"
                width: parent.width
                text: tile.title
                textStyle: TarvoType.titleLarge
                color: tile.danger ? TarvoColors.error : "white"
                elide: Text.ElideRight
            }
            StyledText {
                horizontalAlignment: Text.AlignLeft
                objectName: "settingsTileSubtitle"
                visible: tile.subtitle !== ""
                width: parent.width
                text: tile.subtitle
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
            }
        }
        Row {
            id: trail
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            spacing: TarvoSpacing.sm
            visible: tile.hasAction
            width: tile.hasAction ? implicitWidth : 0
            Rectangle {
                objectName: "settingsTileBadge"
                visible: tile.badgeText !== ""
                anchors.verticalCenter: parent.verticalCenter
                radius: 11
                width: Math.max(22, badgeLabel.implicitWidth + 14)
                height: badgeLabel.implicitHeight + 4
                color: TarvoColors.accent
                StyledText {
                    id: badgeLabel
                    objectName: "settingsTileBadgeText"
                    anchors.centerIn: parent
                    text: tile.badgeText
                    textStyle: TarvoType.labelSmall
                    font.weight: Font.Bold
                    color: TarvoColors.onAccent
                }
            }
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                color: TarvoColors.textTertiary
                mirrorsRightToLeft: true
            }
        }
    }
}
