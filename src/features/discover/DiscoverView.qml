import QtQuick
import TarvoTV
import TarvoTV.Discover

// The discover page of the Movies tab (one mood section, one films belt) or the Series tab (one
// mood section, two series belts), scrolled as one column.
Flickable {
    id: view
    objectName: series ? "seriesDiscoverView" : "moviesDiscoverView"

    property bool series: false
    // Where focus lands when the page is entered: the first mood chip.
    readonly property Item firstChip: section.firstChip

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + TarvoSpacing.md
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds

    SmartSearchSectionState {
        id: mood
        series: view.series
    }

    Column {
        id: column
        y: TarvoSpacing.sm
        width: view.width

        SmartSearchSection {
            id: section
            width: column.width
            logic: mood
        }
        BecauseYouWatchedBelt {
            width: column.width
            moviesOnly: !view.series
            seriesOnly: view.series
            skip: 0
            cardWidth: mood.cardWidth
            beltHeight: mood.beltHeight
        }
        Loader {
            width: column.width
            active: view.series
            sourceComponent: BecauseYouWatchedBelt {
                seriesOnly: true
                skip: 1
                cardWidth: mood.cardWidth // qmllint disable unqualified
                beltHeight: mood.beltHeight // qmllint disable unqualified
            }
        }
    }
}
