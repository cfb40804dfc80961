import QtQuick
import TarvoTV
import TarvoTV.Space

// One entry of the space hub's rail: its picture darkened, its icon and title over it; tinted in
// the entry's colour while chosen, ringed in it while focused.
TarvoFocusable {
    id: tile

    required property string entry
    required property string titleKey
    required property color colour
    required property string icon
    required property string picture
    property bool chosen: false

    showRing: false
    borderRadius: 8

    Rectangle {
        anchors.fill: parent
        radius: 8
        clip: true
        color: tile.chosen ? TarvoColors.withAlpha(tile.colour, 0.12) : SpaceLook.tileFill
        Behavior on color { ColorAnimation { duration: 120 } }
        Image {
            anchors.fill: parent
            source: tile.picture
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: 420
            asynchronous: true
        }
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, tile.focused ? 0.35 : 0.55) }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            TarvoIcon { anchors.verticalCenter: parent.verticalCenter; name: tile.icon; size: 26; color: tile.colour }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 34
                text: Strings.tr(tile.titleKey, Strings.revision)
                textStyle: TarvoType.titleMedium
                font.bold: true
                color: "white"
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: tile.focused ? 3 : 0.6
            border.color: tile.focused ? tile.colour : (tile.chosen ? TarvoColors.withAlpha(tile.colour, 0.55) : SpaceLook.tileBorder)
            Behavior on border.width { NumberAnimation { duration: 120 } }
        }
    }
}
