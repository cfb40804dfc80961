import QtQuick
import TarvoTV

// The top of a title page. Narrow: the artwork across the page, clamp(0.6 × screen height, 420,
// 680) high, with the title, facts, plot and actions at its bottom over a gradient and the back
// button at the top corner. Wide: the back button and a block of title, facts, plot and actions
// inside the page inset, with the poster beside it from 900 px on; the page frame draws the
// artwork behind it.
Item {
    id: hero

    property string backdrop: ""
    property string poster: ""
    property string title: ""
    property Item metadata: null
    property string plot: ""
    property Item actions: null
    property real screenWidth: Window.width
    property real screenHeight: Window.height

    readonly property bool wide: DetailKit.isWide(screenWidth)
    readonly property real inset: DetailKit.inset(screenWidth)
    readonly property string image: backdrop !== "" ? backdrop : poster
    readonly property string shownPlot: plot.trim()
    readonly property bool showsPoster: wide && DetailKit.showsPoster(screenWidth, poster)

    implicitHeight: wide ? wideRow.implicitHeight + 16 : DetailKit.heroHeight(screenHeight)

    // Narrow: the artwork under a gradient rising from the bottom.
    Artwork {
        anchors.fill: parent
        visible: !hero.wide
        url: hero.wide ? "" : hero.image
        icon: "movie"
    }
    Rectangle {
        anchors.fill: parent
        visible: !hero.wide
        gradient: Gradient {
            GradientStop { position: 0.3; color: Qt.rgba(TarvoColors.bgPrimary.r, TarvoColors.bgPrimary.g, TarvoColors.bgPrimary.b, 0) }
            GradientStop { position: 1.0; color: TarvoColors.bgPrimary }
        }
    }

    Row {
        id: wideRow
        x: hero.inset
        y: 16
        width: hero.width - 2 * hero.inset
        spacing: 24

        Column {
            id: textColumn
            width: wideRow.width - (hero.showsPoster ? 165 + wideRow.spacing : 0)
            spacing: 8

            Item {
                width: 1
                height: hero.wide ? wideBack.height : 0
                DetailBackButton { id: wideBack; visible: hero.wide }
            }

            Item {
                id: wideSlot
                width: textColumn.width
                height: hero.wide ? Math.max(208, block.implicitHeight) : 0
                Column {
                    id: block
                    width: parent.width
                    anchors.bottom: parent.bottom
                    spacing: 10
                    // Narrow: the block sits at the bottom of the artwork instead.
                    parent: hero.wide ? wideSlot : narrowHolder
                    StyledText {
                        objectName: "detailTitle"
                        width: parent.width
                        text: hero.title
                        // Start side, mirrored with the page: a Latin title on a right-to-left
                        // page still starts at the right.
                        horizontalAlignment: Text.AlignLeft
                        textFormat: Text.PlainText
                        textStyle: TarvoType.displaySmall
                        color: "white"
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Item {
                        width: parent.width
                        height: hero.metadata ? hero.metadata.implicitHeight : 0
                        children: hero.metadata ? [hero.metadata] : []
                        onWidthChanged: if (hero.metadata) hero.metadata.width = width
                    }
                    ExpandableText {
                        objectName: "detailPlot"
                        width: parent.width
                        visible: hero.shownPlot.length > 0
                        text: hero.shownPlot
                        maxLines: hero.wide ? 3 : 6
                    }
                    Item {
                        width: parent.width
                        height: hero.actions ? hero.actions.implicitHeight : 0
                        children: hero.actions ? [hero.actions] : []
                        onWidthChanged: if (hero.actions) hero.actions.width = width
                    }
                }
            }
        }

        Artwork {
            objectName: "detailHeroPoster"
            visible: hero.showsPoster
            width: 165
            height: 248
            url: hero.showsPoster ? hero.poster : ""
            icon: "movie"
        }
    }

    Item {
        id: narrowHolder
        visible: !hero.wide
        x: hero.inset
        width: hero.width - 2 * hero.inset
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        height: block.implicitHeight
    }

    DetailBackButton {
        visible: !hero.wide
        x: 8
        y: 8
    }
}
