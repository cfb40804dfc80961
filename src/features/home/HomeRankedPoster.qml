import QtQuick
import TarvoTV

// A trending card: its rank drawn as an outlined numeral beside the poster, both resting on the
// bottom edge. Ranks from 10 on take a wider numeral box.
TarvoFocusable {
    id: card

    property int rank: 1
    property string posterUrl: ""
    property string placeholder: "movie"
    property real posterHeight: 260

    readonly property real numeralWidth: rank < 10 ? 40 : 64

    borderRadius: 10
    glow: false
    showRing: false
    implicitWidth: numeralWidth + 4 + posterHeight * 2 / 3
    implicitHeight: posterHeight
    Accessible.role: Accessible.Button

    // A row, so the numeral leads in either reading direction.
    Row {
        spacing: 4
        Item {
            width: card.numeralWidth
            height: card.posterHeight
            Text {
                textFormat: Text.PlainText
                objectName: "rankNumeral"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.rank
                font.pixelSize: 96
                font.weight: 800
                lineHeight: 1.0
                color: "transparent"
                style: Text.Outline
                styleColor: TarvoColors.accent
            }
        }
        Rectangle {
            width: card.posterHeight * 2 / 3
            height: card.posterHeight
            radius: 10
            clip: true
            color: TarvoColors.bgSecondary
            border.width: card.focused ? 3 : 0
            border.color: "white"
            Artwork {
                anchors.fill: parent
                anchors.margins: parent.border.width
                url: card.posterUrl
                decodeWidth: 360
                icon: card.placeholder
            }
        }
    }
}
