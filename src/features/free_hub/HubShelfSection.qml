pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// One heading of the hub's shelf with its cards: rows of four 96 px cards from a width of
// 500 px, else one horizontal strip.
Column {
    id: section
    objectName: "hubSection_" + heading

    required property string heading
    required property QtObject cards
    readonly property bool wide: width >= 500

    signal opened(string cardId, bool feature)

    spacing: 8
    topPadding: 8
    bottomPadding: 8

    StyledText {
        x: 16
        width: section.width - 32
        text: section.heading
        textStyle: TarvoType.titleMedium
        color: TarvoColors.textSecondary
    }

    Grid {
        id: grid
        x: 16
        visible: section.wide
        columns: 4
        spacing: 8
        readonly property real cellWidth: (section.width - 32 - 3 * 8) / 4
        Repeater {
            model: section.wide ? section.cards : null
            HubShelfCard {
                width: grid.cellWidth
                height: 96
                onSelect: section.opened(cardId, feature)
            }
        }
    }

    ListView {
        id: strip
        x: 16
        visible: !section.wide
        width: section.width - 32
        height: section.wide ? 0 : 96
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        keyNavigationEnabled: false
        currentIndex: -1
        model: section.wide ? null : section.cards
        delegate: HubShelfCard {
            width: (section.width - 32) / 2.3
            height: 96
            onSelect: section.opened(cardId, feature)
            onFocusedChanged: if (focused) strip.positionViewAtIndex(index, ListView.Contain)
        }
    }
}
