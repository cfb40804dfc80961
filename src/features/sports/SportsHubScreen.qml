pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Sports

// The sports hub: the title row with search, the sports ticker beside Live TV and the guide, the
// sport chips, then "For you" (results, sport on demand, featured clips) or the chosen sport's
// rows. Every rule is the SportsHubState's.
Rectangle {
    id: page
    objectName: "sportsHubScreen"

    required property SportsHubState hub
    // What the heartbeat reports while the page shows (Home's card names it; empty: nothing).
    property string activity: ""

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }

    function chip(index) { return chipList.itemAtIndex(index) }
    function toChip() {
        return FocusKit.moveFocus(page.chip(page.hub.selected)) || FocusKit.moveFocus(page.chip(0))
    }
    function rescue() {
        if (!page.toChip()) FocusKit.moveFocus(searchButton)
    }
    function close() {
        const nav = page.RootNavigator.navigator
        if (nav) nav.maybePop()
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.rescue()

        Flickable {
            id: scroll
            objectName: "sportsHubScroll"
            anchors.fill: parent
            contentHeight: column.height + 56
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: scroll.width
                spacing: 0

                Item {
                    width: parent.width
                    height: 64
                    PageBackButton {
                        id: back
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    StyledText {
                        anchors.left: back.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.tr("sports_hub", Strings.revision)
                        textStyle: TarvoType.displayMedium
                        color: "white"
                    }
                    TarvoFocusable {
                        id: searchButton
                        objectName: "sportsSearch"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: searchRow.implicitWidth + 24
                        height: 40
                        borderRadius: 20
                        Accessible.role: Accessible.Button
                        Accessible.name: Strings.tr("search", Strings.revision)
                        onSelect: page.hub.openSearch()
                        Rectangle {
                            anchors.fill: parent
                            radius: 20
                            color: TarvoColors.bgSecondary
                            Row {
                                id: searchRow
                                anchors.centerIn: parent
                                spacing: 6
                                TarvoIcon { name: "search"; size: 20; anchors.verticalCenter: parent.verticalCenter }
                                StyledText {
                                    text: Strings.tr("search", Strings.revision)
                                    textStyle: TarvoType.bodyMedium
                                    color: "white"
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                }

                Item {
                    id: headlinesRow
                    x: 16
                    width: parent.width - 32
                    height: Math.max(ticker.height, links.height)
                    TickerBar {
                        id: ticker
                        anchors.left: parent.left
                        objectName: "sportsTicker"
                        barStyle: "sports"
                        width: headlinesRow.width - 250 - 12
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
                        SportsLinkButton {
                            objectName: "sportsLiveTv"
                            width: parent.width
                            icon: "live_tv"
                            title: Strings.tr("live_tv", Strings.revision)
                            line: Strings.tr("all_sport_channels", Strings.revision)
                            onSelect: { page.hub.liveTv(); page.close() }
                        }
                        SportsLinkButton {
                            objectName: "sportsGuide"
                            width: parent.width
                            icon: "grid_on"
                            title: Strings.tr("sport_epg", Strings.revision)
                            line: Strings.tr("on_now_and_next", Strings.revision)
                            onSelect: page.hub.openGuide()
                        }
                    }
                }

                Item { width: 1; height: 12 }

                ListView {
                    id: chipList
                    objectName: "sportsChips"
                    x: 16
                    width: parent.width - 32
                    height: 56
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    keyNavigationEnabled: false
                    currentIndex: -1
                    boundsBehavior: Flickable.StopAtBounds
                    model: page.hub.chips
                    delegate: SectionChip {
                        id: chipItem
                        required property int index
                        required property string label
                        required property string glyph
                        required property color tint
                        required property bool selected
                        objectName: "sportsChip" + index
                        anchors.verticalCenter: parent?.verticalCenter
                        title: label
                        icon: glyph
                        iconColor: selected ? TarvoColors.onAccent : tint
                        onSelect: if (page.hub.select(chipItem.index)) Later.call(() => FocusKit.moveFocus(page.chip(chipItem.index)))
                        onFocusedChanged: if (focused) chipList.positionViewAtIndex(index, ListView.Contain)
                    }
                }

                SportsResultsRail {
                    width: column.width
                    results: page.hub.results as ResultsRailState
                    onDetailOpened: detail.open()
                }

                SportsFilmBelt {
                    width: parent.width
                    hub: page.hub
                }

                Repeater {
                    model: page.hub.belts
                    SportsClipBelt {
                        width: column.width
                        hub: page.hub
                    }
                }
            }
        }
    }

    SportsResultDialog {
        id: detail
        anchors.fill: parent
        results: page.hub.results as ResultsRailState
    }
}
