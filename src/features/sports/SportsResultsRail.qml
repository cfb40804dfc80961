pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Sports

// The latest results: the title with one dot per page, three result cards that cross-fade to
// the next three every 9 s while none has focus, and the detail of a card over the page.
Column {
    id: rail
    objectName: "sportsResults"

    // None outside "For you".
    property ResultsRailState results: null
    readonly property bool showing: results !== null && results.shown
    signal detailOpened()

    visible: showing
    height: showing ? implicitHeight : 0
    spacing: 8

    Item {
        x: 16
        width: rail.width - 32
        height: 40
        StyledText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.tr("latest_results", Strings.revision)
            textStyle: TarvoType.displaySmall
            color: "white"
        }
        Row {
            objectName: "sportsResultDots"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            visible: rail.showing && rail.results.pages > 1
            Repeater {
                model: rail.showing ? rail.results.pages : 0
                Rectangle {
                    required property int index
                    width: index === rail.results?.page ? 16 : 6
                    height: 6
                    radius: 3
                    color: index === rail.results?.page ? TarvoColors.accent
                                                       : TarvoColors.withAlpha(TarvoColors.textSecondary, 0.35)
                }
            }
        }
    }

    FocusScope {
        id: cards
        x: 16
        width: rail.width - 32
        height: 113
        onActiveFocusChanged: if (rail.results) rail.results.focused = activeFocus
        Row {
            id: cardRow
            anchors.fill: parent
            spacing: 12
            opacity: 1
            Repeater {
                model: rail.showing ? rail.results.cards : null
                SportsResultCard {
                    width: (cards.width - 24) / 3
                    height: 113
                    onSelect: if (rail.results && rail.results.openDetail(slot)) rail.detailOpened()
                }
            }
        }
        Connections {
            target: rail.results
            function onPageTurned() { fade.restart() }
        }
        SequentialAnimation {
            id: fade
            NumberAnimation { target: cardRow; property: "opacity"; from: 0.2; to: 1; duration: 420 }
        }
    }
    Item { width: 1; height: 4 }
}
