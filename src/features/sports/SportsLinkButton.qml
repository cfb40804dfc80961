import QtQuick
import TarvoTV

// A way out of the hub (Live TV, the guide): the icon, the title and its line, a chevron; a
// white border while focused.
TarvoFocusable {
    id: link

    property string icon: ""
    property string title: ""
    property string line: ""

    height: 58
    borderRadius: 8
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: TarvoColors.bgSecondary
        border.width: 2
        border.color: link.focused ? "white" : "transparent"
        TarvoIcon {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: link.icon
            size: 22
            color: TarvoColors.accent
        }
        Column {
            anchors.left: glyph.right
            anchors.leftMargin: 12
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                width: parent.width
                text: link.title
                textStyle: TarvoType.bodyMedium
                font.weight: Font.DemiBold
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            StyledText {
                width: parent.width
                text: link.line
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        TarvoIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 20
            mirrorsRightToLeft: true
        }
    }
}
