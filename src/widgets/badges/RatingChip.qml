import QtQuick
import TarvoTV

// A star and the rating as the source gives it, on artwork. Show it only when
// Ratings.hasRealRating(rating) is true.
Rectangle {
    id: root
    property string rating: ""
    property bool large: false
    color: TarvoColors.fillOnArt
    radius: large ? 6 : 4
    implicitWidth: row.implicitWidth + (large ? 18 : 12)
    implicitHeight: row.implicitHeight + (large ? 6 : 4)
    width: implicitWidth
    height: implicitHeight
    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.large ? 5 : 3
        TarvoIcon { name: "star"; size: root.large ? 22 : 12; color: TarvoColors.ratingStar; anchors.verticalCenter: parent.verticalCenter }
        StyledText {
            objectName: "ratingText"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.bodySmall
            color: "white"
            font.pixelSize: root.large ? 19 : TarvoType.bodySmall.font.pixelSize
            font.weight: root.large ? Font.Bold : TarvoType.bodySmall.font.weight
            text: root.rating
        }
    }
}
