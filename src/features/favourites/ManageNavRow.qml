import QtQuick
import TarvoTV
import TarvoTV.Favourites

// An entry of the favourites manage page: the kind's icon, its label, a count and a chevron.
TarvoFocusable {
    id: entry

    property string navKind: "channel"
    property string navLabel: ""
    property string navCount: ""
    property string iconName: ""
    property color iconColor: "white"

    height: 56
    borderRadius: TarvoRadii.card
    glow: true

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: entry.focused ? TarvoColors.bgTertiary : TarvoColors.bgSecondary
        Behavior on color { ColorAnimation { duration: 120 } }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.lg
            anchors.right: chevron.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: TarvoSpacing.md
            ManageKindIcon {
                visible: entry.iconName === ""
                kind: entry.navKind
                size: 22
                color: entry.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            TarvoIcon {
                visible: entry.iconName !== ""
                name: entry.iconName
                size: 22
                color: entry.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.navLabel
                textStyle: TarvoType.bodyLarge
                color: "white"
                maximumLineCount: 1
            }
            StyledText {
                objectName: "favManageEntryCount"
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.navCount !== ""
                text: entry.navCount
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
            }
        }
        TarvoIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 22
            color: entry.focused ? "white" : TarvoColors.textTertiary
            mirrorsRightToLeft: true
        }
    }
}
