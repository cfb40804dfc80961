import QtQuick
import TarvoTV

// A loading placeholder of one poster tile: the 2:3 poster box and a bar for the title.
Item {
    id: tile
    implicitWidth: 160
    implicitHeight: width * 1.5 + 8 + 12

    Rectangle {
        objectName: "skeletonPoster"
        width: tile.width
        height: tile.width * 1.5
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
    }
    Rectangle {
        y: tile.width * 1.5 + 8
        width: tile.width
        height: 12
        radius: TarvoRadii.chip
        color: TarvoColors.bgTertiary
    }
}
