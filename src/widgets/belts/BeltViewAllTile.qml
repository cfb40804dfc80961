import QtQuick
import TarvoTV

// The tile at the end of a belt that opens the whole list.
TarvoFocusable {
    id: tile

    property string label: ""

    width: 116
    implicitWidth: 116
    borderRadius: TarvoRadii.card
    showRing: true
    glow: false

    Item {
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 52
                radius: 26
                color: TarvoColors.bgSecondary
                border.width: 1.5
                border.color: TarvoColors.accent
                KitGlyph {
                    anchors.centerIn: parent
                    name: "arrow_forward"
                    size: 24
                    color: TarvoColors.accent
                }
            }
            StyledText {
                objectName: "viewAllLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, tile.width)
                horizontalAlignment: Text.AlignHCenter
                text: tile.label
                textStyle: TarvoType.titleMedium
                color: TarvoColors.accent
                elide: Text.ElideRight
            }
        }
    }
}
