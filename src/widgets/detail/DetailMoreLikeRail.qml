pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// "More like this" under a title page: a row of poster cards of similar titles (at most 24);
// nothing while the list is empty. Choosing one emits `opened`, and the page replaces itself
// with the chosen title's.
Column {
    id: rail
    objectName: "detailMoreLike"

    property var items: []
    property real inset: 40
    property real cardWidth: 150

    signal opened(int index)

    visible: items.length > 0
    height: visible ? implicitHeight : 0
    topPadding: 8
    spacing: 8

    StyledText {
        objectName: "moreLikeHeading"
        x: rail.inset
        width: Math.max(0, rail.width - 2 * rail.inset)
        // From the reading side: an explicit start alignment mirrors with the page.
        horizontalAlignment: Text.AlignLeft
        text: Strings.tr("more_like_this", Strings.revision)
        textStyle: TarvoType.titleLarge
        color: "white"
    }

    ListView {
        id: cards
        // Open towards the end edge, so cards scroll in from there; right to left that is the
        // left one.
        x: rail.LayoutMirroring.enabled ? 0 : rail.inset - 16
        width: rail.width - (rail.inset - 16)
        height: rail.cardWidth * 1.5 + 64
        orientation: ListView.Horizontal
        spacing: 12
        leftMargin: 16
        rightMargin: 16
        clip: true
        model: rail.items.slice(0, 24)
        delegate: PosterCard {
            required property var modelData
            required property int index
            objectName: "moreLikeCard" + index
            width: rail.cardWidth
            height: cards.height
            title: modelData.title
            shownTitle: modelData.title
            posterUrl: modelData.poster
            subtitle: modelData.subtitle
            rating: modelData.rating
            isSeries: modelData.isSeries
            onSelect: rail.opened(index)
        }
    }
}
