import QtQuick
import TarvoTV
import TarvoTV.Home

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// Shares received from friends, seen or not, in the inbox's order.
Belt {
    id: belt

    required property HomeScreenState home
    property real cardWidth: 189

    signal opened(int source)

    function cardItem(source) {
        const s = list.itemAtIndex(source)
        return s && s.tile ? s.tile : null // qmllint disable type
    }
    // Focus coming back to a card is a return, not an entry: the row keeps its place.
    function focusCard(source) {
        if (!belt.activeFocus) belt.pageAboveClosed()
        const s = list.itemAtIndex(source)
        return s && s.tile ? FocusKit.moveFocus(s.tile) : false // qmllint disable type
    }

    model: home.cards("shared")
    itemDelegate: TarvoFocusable {
        id: tile
        property var row: ({})
        objectName: "homeCard_shared_" + (row?.source ?? -1)
        width: belt.cardWidth
        height: belt.itemHeight
        borderRadius: TarvoRadii.card
        Rectangle {
            anchors.fill: parent
            radius: TarvoRadii.card
            clip: true
            color: TarvoColors.bgSecondary
            Artwork {
                anchors.fill: parent
                url: tile.row?.poster ?? ""
                decodeWidth: 220
                icon: "movie"
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.45; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.9) }
                }
            }
            Column {
                x: 8
                width: parent.width - 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                StyledText {
                    width: parent.width
                    text: tile.row?.title ?? ""
                    textStyle: TarvoType.titleMedium
                    font.bold: true
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                StyledText {
                    width: parent.width
                    text: tile.row?.subtitle ?? ""
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
        onSelect: { belt.opened(tile.row?.source); belt.home.openCard("shared", tile.row?.source) }
    }
}
