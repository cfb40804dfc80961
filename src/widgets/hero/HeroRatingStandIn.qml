import QtQuick
import TarvoTV

// A star and the rating on a dark box, compact or large.
Rectangle {
    id: chip
    property string rating: ""
    property bool large: false
    width: row.implicitWidth + (large ? 18 : 12)
    height: row.implicitHeight + (large ? 6 : 4)
    radius: large ? 6 : 4
    color: TarvoColors.fillOnArt
    Row {
        id: row
        anchors.centerIn: parent
        spacing: chip.large ? 5 : 3
        KitGlyph { name: "star"; size: chip.large ? 22 : 12; color: TarvoColors.ratingStar; anchors.verticalCenter: parent.verticalCenter }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.rating
            textStyle: TarvoType.bodySmall
            font.pixelSize: chip.large ? 19 : TarvoType.bodySmall.pixelSize
            font.weight: chip.large ? 700 : TarvoType.bodySmall.font.weight
            color: "white"
        }
    }
}
