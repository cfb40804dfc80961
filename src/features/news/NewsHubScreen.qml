pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.News

// The news hub: the title row, the world headlines beside Live TV and the guide, the region chips,
// the live news channels and one rail of clips per outlet of the chosen region. Every rule is the
// NewsHubState's.
Rectangle {
    id: page
    objectName: "newsHubScreen"

    required property NewsHubState hub
    // What the heartbeat reports while the page shows (Home's card names it; empty: nothing).
    property string activity: ""
    readonly property real chipWidth: page.hub.chipCount > 0
        ? Math.max(96, Math.min(172, (width - 32 - (page.hub.chipCount - 1) * 8) / page.hub.chipCount)) : 96

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }

    function chip(index) { return chipList.itemAtIndex(index) }
    function toChip() {
        return FocusKit.moveFocus(page.chip(page.hub.selected)) || FocusKit.moveFocus(page.chip(0))
    }
    function close() {
        const nav = page.RootNavigator.navigator
        if (nav) nav.maybePop()
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.toChip()

        Flickable {
            id: scroll
            objectName: "newsHubScroll"
            anchors.fill: parent
            contentHeight: column.height + 56
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: scroll.width

                Item {
                    width: parent.width
                    height: 64
                    PageBackButton { id: back; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter; borderRadius: 24 }
                    StyledText {
                        anchors.left: back.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.tr("news", Strings.revision)
                        textStyle: TarvoType.displayMedium
                        color: "white"
                    }
                }

                Item {
                    id: tickerRow
                    x: 16
                    width: parent.width - 32
                    height: Math.max(ticker.height, links.height)
                    TickerBar {
                        id: ticker
                        anchors.left: parent.left
                        objectName: "newsTicker"
                        barStyle: "news"
                        width: tickerRow.width - 250 - 12
                        height: width / aspectRatio
                        headlines: page.hub.headlines
                        stamps: page.hub.stamps
                    }
                    Column {
                        id: links
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 250
                        spacing: 8
                        NewsLinkButton {
                            objectName: "newsLiveTv"
                            width: parent.width
                            icon: "live_tv"
                            title: Strings.tr("live_tv", Strings.revision)
                            line: Strings.tr("all_news_channels", Strings.revision)
                            onSelect: { page.hub.liveTv(); page.close() }
                        }
                        NewsLinkButton {
                            objectName: "newsGuide"
                            width: parent.width
                            icon: "grid_on"
                            title: Strings.tr("epg_guide", Strings.revision)
                            line: Strings.tr("on_now_and_next", Strings.revision)
                            onSelect: page.hub.openGuide()
                        }
                    }
                }

                Item { width: 1; height: 12 }

                ListView {
                    id: chipList
                    objectName: "newsChips"
                    x: 16
                    width: parent.width - 32
                    height: page.hub.chipCount > 0 ? page.chipWidth / 2.56 : 0
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: false
                    keyNavigationEnabled: false
                    currentIndex: -1
                    boundsBehavior: Flickable.StopAtBounds
                    model: page.hub.chips
                    delegate: NewsRegionTile {
                        id: tile
                        width: page.chipWidth
                        height: page.chipWidth / 2.56
                        onSelect: if (page.hub.select(tile.index)) Later.call(() => FocusKit.moveFocus(page.chip(tile.index)))
                        onFocusedChanged: if (focused) chipList.positionViewAtIndex(index, ListView.Contain)
                    }
                }

                NewsLiveRow {
                    width: parent.width
                    hub: page.hub
                }

                Repeater {
                    model: page.hub.rails
                    NewsSourceRail {
                        width: column.width
                        hub: page.hub
                    }
                }
            }
        }
    }
}
