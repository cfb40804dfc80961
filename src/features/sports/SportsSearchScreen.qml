pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Sports

// The search over the archive: nothing under the field below two letters, "no_results_found"
// when nothing matched, else the matching clips in four columns.
Rectangle {
    id: page
    objectName: "sportsSearchScreen"

    required property SportsSearchState search
    readonly property real cellWidth: (width - 32 - 3 * 12) / 4

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: FocusKit.moveFocus(field.button)

        Item {
            id: bar
            width: parent.width
            height: 64
            PageBackButton { id: back; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("search", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }
        TvSearchField {
            id: field
            objectName: "sportsSearchField"
            anchors.top: bar.bottom
            x: 16
            width: parent.width - 32
            hint: Strings.tr("search", Strings.revision) + " " + Strings.tr("sports", Strings.revision)
            controller: TextController { id: searchText }
            onChanged: function (text) { page.search.setQuery(text) }
            downHandler: function () { return FocusKit.moveFocus(results.itemAtIndex(0)) }
        }
        StyledText {
            objectName: "sportsSearchEmpty"
            anchors.centerIn: parent
            visible: page.search.status === "empty"
            text: Strings.tr("no_results_found", Strings.revision)
            textStyle: TarvoType.bodyLarge
            color: TarvoColors.textSecondary
        }
        GridView {
            id: results
            objectName: "sportsSearchResults"
            anchors.top: field.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            x: 16
            width: parent.width - 32
            visible: page.search.status === "results"
            bottomMargin: 56
            clip: true
            keyNavigationEnabled: false
            currentIndex: -1
            cellWidth: page.cellWidth + 12
            cellHeight: 156.5 + 12
            model: page.search.results
            delegate: SportsClipCard {
                required property int index
                required property int source
                required property string title
                required property string subtitle
                required property string thumb
                objectName: "sportsSearchCard_" + source
                width: page.cellWidth
                height: 156.5
                onSelect: page.search.play(source)
                onFocusedChanged: if (focused) results.positionViewAtIndex(index, GridView.Contain)
            }
        }
    }
}
