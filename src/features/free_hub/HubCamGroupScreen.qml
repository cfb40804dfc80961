pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// All live cameras of one city: Back, the city's name and the number of cameras over a grid of
// camera cards (cells at most 200 px wide, 12 px apart across and 16 px down).
Rectangle {
    id: page
    objectName: "hubCamGroupScreen"

    required property HubCamGroupState group

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.group.title }

    Timer { interval: 0; running: true; onTriggered: back.forceActiveFocus() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: back.forceActiveFocus()

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { id: back; objectName: "hubCamGroupBack" }
            StyledText {
                objectName: "hubCamGroupTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, page.width - 240)
                text: page.group.title
                textStyle: TarvoType.titleLarge
                color: "white"
                elide: Text.ElideRight
            }
            StyledText {
                objectName: "hubCamGroupCount"
                anchors.verticalCenter: parent.verticalCenter
                text: page.group.countText
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
        }

        GridView {
            id: grid
            objectName: "hubCamGroupGrid"
            // The fewest columns that keep cells at most 200 px wide with 12 px between; the view
            // is one gap wider than its columns, for the gap each cell carries on its right.
            readonly property real usable: page.width - 32
            readonly property int columns: Math.max(1, Math.ceil((usable + 12) / 212))
            readonly property real tileWidth: (usable - 12 * (columns - 1)) / columns
            x: 16
            width: usable + 12
            anchors.top: bar.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            clip: true
            cellWidth: tileWidth + 12
            cellHeight: tileWidth * 37 / 44 + 16
            cacheBuffer: 800
            reuseItems: true
            keyNavigationEnabled: false
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: 16
            model: page.group.cams
            delegate: HubCamCard {
                id: tile
                required property int index
                objectName: "hubCamTile_" + index
                width: grid.tileWidth
                height: grid.tileWidth * 37 / 44
                onSelect: page.group.play(tile.source)
                onFocusedChanged: if (focused) grid.positionViewAtIndex(index, GridView.Contain)
            }
        }
    }
}
