pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// One Free Hub category: the Back button, the banner, the status line while loading, failed or
// empty, then the collections as rows of video cards.
Rectangle {
    id: page
    objectName: "hubCategoryScreen"

    required property HubCategoryState category
    readonly property int columns: width < 500 ? 2 : (width >= 800 ? 5 : 3)

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.category.title }

    function takeFocus() {
        list.positionViewAtBeginning()
        const head = list.headerItem
        if (head) head.takeFocus() // qmllint disable type
    }
    Timer { interval: 0; running: true; onTriggered: page.takeFocus() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.takeFocus()

        ListView {
            id: list
            objectName: "hubCategoryList"
            anchors.fill: parent
            clip: true
            cacheBuffer: 900
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            currentIndex: -1
            spacing: 16
            model: page.category.collections
            header: HubCategoryHead {
                width: list.width
                category: page.category
            }
            delegate: HubCollectionRow {
                width: list.width
                columns: page.columns
                onPlay: (collectionId, source) => page.category.play(collectionId, source)
                onViewAllRequested: (collectionId) => page.category.openCollection(collectionId)
            }
            footer: Item { width: 1; height: 24 }
        }
    }
}
