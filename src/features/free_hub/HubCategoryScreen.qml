import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// One Free Hub category: the Back button, the banner, the cities' live camera rails (the live
// cameras' page), the status line while loading, failed or empty, then the collections as rows
// of video cards.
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
        const head = list.headerItem as HubCategoryHead
        if (head) head.takeFocus()
    }
    Timer { interval: 0; running: true; onTriggered: page.takeFocus() }
    // The head grows with the width (the banner keeps its shape) and the view keeps its first row
    // where it stood, which pushes Back out of sight: while Back has the focus, the page stays at
    // its top.
    Connections {
        target: list.headerItem
        function onHeightChanged() {
            const head = list.headerItem as HubCategoryHead
            if (head && head.holdsFocus) Later.call(() => list.positionViewAtBeginning())
        }
    }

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
            bottomMargin: 24
            // The view makes its header in a context of its own, which Qt 6.4 refuses for a bound
            // component: this file stays unbound, and the lines inside the header and the
            // delegate reach the page's ids through the file's context.
            header: HubCategoryHead {
                width: list.width // qmllint disable unqualified
                category: page.category // qmllint disable unqualified
                columns: page.columns // qmllint disable unqualified
            }
            delegate: HubCollectionRow {
                width: list.width // qmllint disable unqualified
                columns: page.columns // qmllint disable unqualified
                onPlay: (collectionId, source) => page.category.play(collectionId, source) // qmllint disable unqualified
                onViewAllRequested: (collectionId) => page.category.openCollection(collectionId) // qmllint disable unqualified
            }
        }
    }
}
