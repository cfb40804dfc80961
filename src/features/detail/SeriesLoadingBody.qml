pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV

// A series' page while its full record loads: the list item's hero with a busy ring, and three
// placeholder rows where the episodes will be.
Column {
    id: body
    objectName: "seriesDetailLoading"

    property string backdrop: ""
    property string poster: ""
    property string title: ""
    property real screenWidth: Window.width
    property real screenHeight: Window.height
    readonly property real inset: DetailKit.inset(screenWidth)

    DetailHero {
        width: body.width
        screenWidth: body.screenWidth
        screenHeight: body.screenHeight
        backdrop: body.backdrop
        poster: body.poster
        title: body.title
        actions: Item {
            implicitHeight: 50
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                BusyIndicator {
                    width: 18
                    height: 18
                    running: body.visible
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    text: Strings.tr("loading", Strings.revision)
                    textStyle: TarvoType.bodyLarge
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Item { width: 1; height: 56 }

    Repeater {
        model: 3
        Item {
            width: body.width
            height: skeleton.height + 8
            EpisodeCardSkeleton {
                id: skeleton
                x: body.inset
                width: body.width - 2 * body.inset
                layoutWidth: body.screenWidth
            }
        }
    }
}
