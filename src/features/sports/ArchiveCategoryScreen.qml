pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Sports

// Every clip of one archive category as a grid: 4 columns from 900 px, 3 from 620 px, else 2.
Rectangle {
    id: page
    objectName: "archiveCategoryScreen"

    required property ArchiveCategoryState category
    readonly property int columns: page.category.columnsFor(width)
    readonly property real cellWidth: (width - 32 - (columns - 1) * 12) / columns

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Timer { interval: 0; running: true; onTriggered: FocusKit.moveFocus(grid.itemAtIndex(0)) }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: FocusKit.moveFocus(grid.itemAtIndex(0))

        Item {
            id: bar
            width: parent.width
            height: 72
            PageBackButton { id: back; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                StyledText { text: page.category.title; textStyle: TarvoType.titleLarge; color: "white" }
                StyledText {
                    objectName: "archiveCategoryCount"
                    text: page.category.countLine
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                }
            }
        }

        GridView {
            id: grid
            objectName: "archiveCategoryGrid"
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            x: 16
            width: parent.width - 32
            topMargin: 16
            bottomMargin: 56
            clip: true
            keyNavigationEnabled: false
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: page.cellWidth + 12
            cellHeight: page.cellWidth * 9 / 16 + 6 + 20 + 18 + 12
            model: page.category.clips
            delegate: SportsClipCard {
                required property int index
                required property int source
                required property string title
                required property string subtitle
                required property string thumb
                objectName: "archiveCard_" + source
                width: page.cellWidth
                height: page.cellWidth * 9 / 16 + 44
                stillRadius: 10
                placeholder: "sports_mma"
                onSelect: page.category.play(source)
                onFocusedChanged: if (focused) grid.positionViewAtIndex(index, GridView.Contain)
            }
        }
    }
}
