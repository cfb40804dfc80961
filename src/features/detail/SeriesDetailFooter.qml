pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Detail

// Under a series' episodes: the credits, the show information's credit line and the related
// titles' attribution, then the rail of similar titles.
Column {
    id: footer

    property SeriesDetailState screen: null
    property real inset: 40

    signal opened(int index)

    Column {
        x: footer.inset
        width: footer.width - 2 * footer.inset
        topPadding: 12
        spacing: 4
        CreditRow {
            objectName: "creditDirector"
            width: parent.width
            label: Strings.tr("director", Strings.revision)
            value: footer.screen.director
        }
        CreditRow {
            objectName: "creditCast"
            width: parent.width
            label: Strings.tr("cast", Strings.revision)
            value: footer.screen.cast
        }
        StyledText {
            objectName: "seriesCreditLine"
            width: parent.width
            visible: text !== ""
            topPadding: 12
            bottomPadding: 4
            text: footer.screen.creditLine
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            wrapMode: Text.Wrap
        }
        StyledText {
            objectName: "seriesAttribution"
            width: parent.width
            visible: text !== ""
            topPadding: 4
            bottomPadding: 4
            text: footer.screen.attribution
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            wrapMode: Text.Wrap
        }
    }

    DetailMoreLikeRail {
        width: footer.width
        inset: footer.inset
        items: footer.screen.moreLike
        onOpened: (index) => footer.opened(index)
    }

    Item { width: 1; height: 24 }
}
