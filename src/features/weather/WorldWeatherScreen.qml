pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Weather

// World weather: the places on the left (a drop-down above on narrow windows), the chosen place's
// conditions, the home-city pill and the forecast days. Focus on a place loads its forecast.
Rectangle {
    id: page
    objectName: "worldWeatherScreen"

    required property WorldWeatherState weather
    property string activity: ""
    readonly property bool wide: width >= 600

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }

    function seat() {
        const tile = rail.itemAtIndex(page.weather.selected)
        if (tile) tile.forceActiveFocus()
        else back.forceActiveFocus()
    }
    Connections {
        target: page.weather
        function onPlacesChanged() { Later.call(page.seat) }
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.seat()

        Item {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 64
            PageBackButton { id: back; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("weather", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }

        Rectangle {
            visible: page.weather.placesLoading
            anchors.centerIn: parent
            width: 36; height: 36; radius: 18
            color: "transparent"
            border.width: 3
            border.color: TarvoColors.accent
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: page.weather.placesLoading }
        }
        StyledText {
            objectName: "wxUnavailable"
            visible: !page.weather.placesLoading && page.weather.placeCount === 0
            anchors.centerIn: parent
            text: Strings.tr("wx_unavailable", Strings.revision)
            color: TarvoColors.textSecondary
        }

        ListView {
            id: rail
            objectName: "wxPlaces"
            visible: page.weather.placeCount > 0
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.top: bar.bottom
            anchors.bottom: page.wide ? parent.bottom : undefined
            width: page.wide ? 210 : parent.width - 32
            height: page.wide ? undefined : 52
            orientation: page.wide ? ListView.Vertical : ListView.Horizontal
            spacing: 8
            clip: true
            bottomMargin: page.wide ? 24 : 0
            rightMargin: page.wide ? 0 : 24
            model: page.weather.places
            Keys.onRightPressed: (event) => { if (page.wide && pill.visible) { pill.forceActiveFocus(); event.accepted = true } }
            delegate: TarvoFocusable {
                id: place
                required property int index
                required property string name
                required property string country
                required property bool selected
                objectName: "wxPlace_" + index
                width: page.wide ? rail.width : 180
                height: page.wide ? 68 : 52
                showRing: false
                borderRadius: 8
                onSelect: page.weather.select(index)
                onFocusChange: (on) => { if (on) page.weather.select(index) }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: place.selected ? TarvoColors.withAlpha(TarvoColors.sideSky, 0.12) : TarvoColors.sideTileFill
                    border.width: place.focused ? 3 : 1
                    border.color: place.focused ? TarvoColors.sideSky : (place.selected ? TarvoColors.withAlpha(TarvoColors.sideSky, 0.55) : TarvoColors.bgTertiary)
                    Behavior on color { ColorAnimation { duration: 120 } }
                    Column {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: 12
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText { width: parent.width; text: place.name; font.bold: true; color: "white"; elide: Text.ElideRight; maximumLineCount: 1 }
                        StyledText { width: parent.width; text: place.country; textStyle: TarvoType.bodySmall; color: TarvoColors.textSecondary; elide: Text.ElideRight; maximumLineCount: 1 }
                    }
                }
            }
        }

        Item {
            id: pane
            objectName: "wxPane"
            visible: page.weather.placeCount > 0
            anchors.left: page.wide ? rail.right : parent.left
            anchors.leftMargin: 16
            anchors.top: page.wide ? bar.bottom : rail.bottom
            anchors.topMargin: page.wide ? 0 : 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            readonly property bool compact: width < 520

            Rectangle {
                visible: page.weather.forecastLoading
                anchors.centerIn: parent
                width: 36; height: 36; radius: 18
                color: "transparent"
                border.width: 3
                border.color: TarvoColors.accent
                RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: page.weather.forecastLoading }
            }
            StyledText {
                objectName: "wxForecastUnavailable"
                visible: !page.weather.forecastLoading && !page.weather.hasNow
                anchors.centerIn: parent
                text: Strings.tr("wx_unavailable", Strings.revision)
                color: TarvoColors.textSecondary
            }

            Column {
                id: forecast
                visible: !page.weather.forecastLoading && page.weather.hasNow
                anchors.fill: parent
                spacing: 16

                Item {
                    width: parent.width
                    height: Math.max(icon.height, conditions.height)
                    TarvoIcon { id: icon; name: page.weather.nowIcon; size: pane.compact ? 56 : 92; color: TarvoColors.sideSky }
                    Column {
                        id: conditions
                        anchors.left: icon.right
                        anchors.leftMargin: 16
                        anchors.right: pane.compact ? parent.right : sideLines.left
                        StyledText { objectName: "wxTemp"; text: page.weather.tempText; textStyle: pane.compact ? TarvoType.displayMedium : TarvoType.displayLarge; color: "white" }
                        StyledText { width: parent.width; text: page.weather.placeLine; color: TarvoColors.textSecondary; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight }
                        StyledText { visible: pane.compact && text !== ""; text: page.weather.windText; color: TarvoColors.textSecondary }
                        StyledText { visible: pane.compact && text !== ""; text: page.weather.humidityText; color: TarvoColors.textSecondary }
                    }
                    Column {
                        id: sideLines
                        visible: !pane.compact
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText { objectName: "wxWind"; anchors.right: parent.right; visible: text !== ""; text: page.weather.windText; color: TarvoColors.textSecondary }
                        StyledText { anchors.right: parent.right; visible: text !== ""; text: page.weather.humidityText; color: TarvoColors.textSecondary }
                    }
                }

                TarvoFocusable {
                    id: pill
                    objectName: "wxHomePill"
                    width: pillRow.implicitWidth + 32
                    height: 40
                    showRing: false
                    borderRadius: 20
                    onSelect: page.weather.toggleHome()
                    Keys.onLeftPressed: (event) => { if (page.wide) { page.seat(); event.accepted = true } }
                    Rectangle {
                        anchors.fill: parent
                        radius: 20
                        color: page.weather.isHome ? TarvoColors.withAlpha(TarvoColors.sideSky, 0.18) : TarvoColors.bgSecondary
                        border.width: pill.focused ? 3 : 0
                        border.color: TarvoColors.sideSky
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 8
                            TarvoIcon { anchors.verticalCenter: parent.verticalCenter; name: page.weather.isHome ? "home" : "house"; size: 20; color: page.weather.isHome ? TarvoColors.sideSky : TarvoColors.textSecondary }
                            // Fixed English texts of this page.
                            StyledText { objectName: "wxHomeText"; anchors.verticalCenter: parent.verticalCenter; text: page.weather.isHome ? "Your home city" : "Set as my home city"; color: page.weather.isHome ? TarvoColors.sideSky : TarvoColors.textSecondary }
                        }
                    }
                }

                Flickable {
                    id: strip
                    objectName: "wxDays"
                    width: parent.width
                    height: forecast.height - y - credit.height - 16
                    contentHeight: days.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    readonly property bool oneRow: page.weather.dayCount > 0 && page.weather.daysInOneRow(width)
                    readonly property int perRow: oneRow ? Math.max(1, page.weather.dayCount) : 3
                    Grid {
                        id: days
                        width: strip.width
                        columns: strip.perRow
                        spacing: 8
                        Repeater {
                            model: page.weather.days
                            delegate: Rectangle {
                                id: card
                                required property string label
                                required property string icon
                                required property string maxText
                                required property string minText
                                width: (strip.width - 8 * (strip.perRow - 1)) / strip.perRow
                                height: 140
                                radius: 8
                                color: TarvoColors.bgSecondary
                                Column {
                                    anchors.centerIn: parent
                                    spacing: 6
                                    StyledText { anchors.horizontalCenter: parent.horizontalCenter; text: card.label; color: "white" }
                                    TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: card.icon; size: 38; color: TarvoColors.sideSky }
                                    StyledText { anchors.horizontalCenter: parent.horizontalCenter; text: card.maxText; font.bold: true; color: "white" }
                                    StyledText { anchors.horizontalCenter: parent.horizontalCenter; text: card.minText; textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary }
                                }
                            }
                        }
                    }
                }

                StyledText {
                    id: credit
                    text: Strings.tr("wx_credit", Strings.revision)
                    textStyle: TarvoType.labelSmall
                    color: TarvoColors.textTertiary
                }
            }
        }
    }
}
