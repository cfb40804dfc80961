pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Space

// Picture of the day: the newest entry as the hero with "Read more", the others as a grid;
// an entry opens its detail page. Failures show one message with "Try again".
FocusScope {
    id: panel
    objectName: "nasaPanel"

    required property NasaState nasa
    readonly property int columns: 3

    // Focus given to the panel itself goes on to its first button.
    onActiveFocusChanged: if (activeFocus && panel.Window.activeFocusItem === panel) Later.call(panel.seat)
    function seat() {
        if (panel.nasa.status === "empty") retry.forceActiveFocus()
        else if (panel.nasa.status === "ready") readMore.forceActiveFocus()
    }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }
    SpaceSpinner { anchors.centerIn: parent; visible: panel.nasa.status === "loading" }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        visible: panel.nasa.status === "empty"
        spacing: 16
        TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "rocket_launch"; size: 40; color: TarvoColors.textTertiary }
        StyledText {
            objectName: "nasaUnreachable"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Strings.tr("nasa_unreachable", Strings.revision)
            color: TarvoColors.textSecondary
        }
        SpaceButton {
            id: retry
            objectName: "nasaRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            textKey: "try_again"
            onSelect: panel.nasa.retry()
        }
    }

    Flickable {
        id: scroll
        objectName: "nasaScroll"
        visible: panel.nasa.status === "ready"
        anchors.fill: parent
        contentHeight: content.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            width: scroll.width
            Item {
                width: parent.width
                height: hero.height + 32
                Rectangle {
                    id: hero
                    objectName: "nasaHero"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    height: heroColumn.height
                    radius: 8
                    clip: true
                    color: TarvoColors.bgSecondary
                    Column {
                        id: heroColumn
                        width: parent.width
                        ApodImage {
                            width: parent.width
                            height: width * 9 / 16
                            url: panel.nasa.heroThumb
                            video: panel.nasa.heroVideo
                            decodeWidth: 1280
                        }
                        Column {
                            x: 16
                            width: parent.width - 32
                            topPadding: 16
                            bottomPadding: 16
                            spacing: 4
                            StyledText { objectName: "nasaHeroTitle"; width: parent.width; text: panel.nasa.heroTitle; textStyle: TarvoType.displayMedium; color: "white"; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight }
                            StyledText { visible: text !== ""; text: panel.nasa.heroDate; textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary }
                            StyledText { visible: text !== ""; topPadding: 8; width: parent.width; text: panel.nasa.heroExplanation; textStyle: TarvoType.bodyMedium; color: TarvoColors.textSecondary; wrapMode: Text.WordWrap; maximumLineCount: 4; elide: Text.ElideRight }
                            Item { width: 1; height: 12 }
                            SpaceButton {
                                id: readMore
                                objectName: "nasaReadMore"
                                textKey: "nasa_read_more"
                                chevron: true
                                onSelect: panel.nasa.openDetail(0)
                            }
                        }
                    }
                }
            }
            StyledText {
                visible: panel.nasa.gridCount > 0
                leftPadding: 16
                topPadding: 8
                bottomPadding: 12
                text: Strings.tr("nasa_more", Strings.revision)
                textStyle: TarvoType.displaySmall
                color: "white"
            }
            Grid {
                id: grid
                objectName: "nasaGrid"
                x: 16
                width: parent.width - 32
                columns: panel.columns
                spacing: 12
                readonly property real cell: (width - (columns - 1) * spacing) / columns
                Repeater {
                    model: panel.nasa.grid
                    delegate: TarvoFocusable {
                        id: card
                        required property int index
                        required property string title
                        required property string date
                        required property string thumb
                        required property bool video
                        objectName: "nasaCard_" + index
                        width: grid.cell
                        height: grid.cell / 0.82
                        onSelect: panel.nasa.openDetail(card.index + 1)
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            clip: true
                            color: TarvoColors.bgSecondary
                            ApodImage { id: cardImage; width: parent.width; height: width; url: card.thumb; video: card.video; decodeWidth: 400 }
                            StyledText { anchors.top: cardImage.bottom; anchors.margins: 8; anchors.left: parent.left; anchors.right: parent.right; text: card.title; color: "white"; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight }
                            StyledText { visible: text !== ""; anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.margins: 8; text: card.date; textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary }
                        }
                    }
                }
            }
        }
    }
}
