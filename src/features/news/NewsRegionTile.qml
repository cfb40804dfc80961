import QtQuick
import TarvoTV

// A region chip: the region's art with its name; a white border and glow while focused, an
// accent border while chosen.
TarvoFocusable {
    id: tile

    required property int index
    required property string regionKey
    required property string label
    required property string logo
    required property bool selected
    required property bool world

    objectName: "newsChip" + index
    borderRadius: 8
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 12
        color: TarvoColors.withAlpha(TarvoColors.accent, 0.55)
        opacity: tile.focused ? 0.6 : 0
        Behavior on opacity { NumberAnimation { duration: 130 } }
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        clip: true
        color: TarvoColors.bgSecondary
        Image {
            anchors.fill: parent
            source: tile.logo
            fillMode: Image.Stretch
            asynchronous: true
        }
        StyledText {
            x: tile.world ? parent.width * 0.47 : 12
            width: parent.width - x - 8
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            textStyle: TarvoType.bodyMedium
            font.pixelSize: Math.max(10, parent.height * 0.24)
            font.weight: Font.Medium
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: tile.focused ? 3 : (tile.selected ? 2 : 0)
            border.color: tile.focused ? "white" : TarvoColors.accent
            Behavior on border.width { NumberAnimation { duration: 130 } }
        }
    }
}
