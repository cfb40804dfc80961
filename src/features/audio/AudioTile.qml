import QtQuick
import TarvoTV

// A cell of the podcast and audiobook grids: the picture over the title and a second line.
TarvoFocusable {
    id: tile

    property string title: ""
    property string line: ""
    property string image: ""
    property string placeholderIcon: "mic_none"

    borderRadius: 8
    Accessible.role: Accessible.Button
    Accessible.name: tile.title

    Item {
        implicitWidth: tile.width
        implicitHeight: tile.height
        Rectangle {
            id: picture
            width: parent.width
            height: parent.height - 46
            radius: 8
            clip: true
            color: TarvoColors.bgTertiary
            Artwork {
                anchors.fill: parent
                url: tile.image
                icon: tile.placeholderIcon
                decodeWidth: 220
            }
        }
        StyledText {
            y: picture.height + 8
            width: parent.width
            text: tile.title
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: TarvoType.bodyMedium
            color: "white"
        }
        StyledText {
            y: picture.height + 26
            width: parent.width
            text: tile.line
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
        }
    }
}
