pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// One episode as a focusable row: a 16:9 thumbnail with a play badge and an optional progress
// bar, and beside it the episode code with short facts, the title and two lines of plot. Every
// card has the height EpisodeCardMetrics gives for the layout width, plot or not, so a list can
// place its rows at a fixed extent. Select plays; the more-options gesture marks watched (the
// caller connects onSelect and onMoreOptions).
TarvoFocusable {
    id: card

    // The width the detail layout is judged by (wide from 820 px on).
    property real layoutWidth: width
    property string imageUrl: ""
    // "S1 E2", built by the caller.
    property string code: ""
    // Ready texts (length, year), shown after the code.
    property var facts: []
    property string title: ""
    property string plot: ""
    // A number (clamped to 0..1), or undefined for no bar.
    property var progress: undefined

    readonly property real thumbWidth: EpisodeCardMetrics.thumbWidthOf(layoutWidth)
    // Each fact follows three spaces; the first three are the spacer after the code, so that
    // they stay between the code and the facts in a mirrored layout too.
    readonly property string factsText: (Array.isArray(card.facts) ? card.facts : []).join("   ")
    readonly property string shownPlot: card.plot.trim()
    readonly property bool hasProgress: card.progress !== undefined && card.progress !== null
                                        && !isNaN(Number(card.progress))

    borderRadius: 8
    autofocus: false
    insets: 0
    showRing: false
    glow: false
    implicitHeight: EpisodeCardMetrics.isWide(layoutWidth) ? EpisodeCardMetrics.wideHeight : EpisodeCardMetrics.narrowHeight
    height: implicitHeight

    Rectangle {
        id: surface
        objectName: "episodeSurface"
        width: card.width
        height: card.height
        radius: 8
        color: TarvoColors.withAlpha(TarvoColors.bgSecondary, 0.72)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)

        Row {
            anchors.fill: parent
            anchors.margins: 7 // the 6 px inner margin inside the 1 px border
            spacing: 14

            Rectangle {
                id: thumb
                objectName: "episodeThumb"
                width: card.thumbWidth
                height: card.thumbWidth * 9 / 16
                anchors.verticalCenter: parent.verticalCenter
                radius: 6
                clip: true
                color: TarvoColors.bgTertiary

                Artwork {
                    objectName: "episodeArtwork"
                    anchors.fill: parent
                    url: card.imageUrl
                    icon: "movie"
                    decodeWidth: 360
                    fit: Image.PreserveAspectCrop
                    alignment: Qt.point(0.5, 0.5)
                }

                Rectangle {
                    objectName: "playBadge"
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: Qt.rgba(0, 0, 0, 0.55)
                    border.width: 2
                    border.color: "white"
                    TarvoIcon { anchors.centerIn: parent; name: "play_arrow"; size: 22; color: "white" }
                }

                Rectangle {
                    objectName: "episodeProgress"
                    visible: card.hasProgress
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 3
                    color: Qt.rgba(0, 0, 0, 0.8)
                    Rectangle {
                        objectName: "episodeProgressValue"
                        anchors.left: parent.left
                        height: parent.height
                        width: parent.width * Math.max(0, Math.min(1, Number(card.progress) || 0))
                        color: TarvoColors.accent
                    }
                }
            }

            Column {
                id: textColumn
                width: parent.width - card.thumbWidth - 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3

                Row {
                    width: textColumn.width
                    StyledText {
                        id: codeText
                        objectName: "episodeCode"
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.accent
                        font.weight: Font.Bold
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft // mirrored with the layout
                        text: card.code
                        width: Math.min(implicitWidth, textColumn.width)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    StyledText {
                        id: factsGap
                        textStyle: TarvoType.bodySmall
                        textFormat: Text.PlainText
                        text: "   "
                        visible: card.factsText !== ""
                    }
                    StyledText {
                        objectName: "episodeFacts"
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.textSecondary
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft // mirrored with the layout
                        text: card.factsText
                        visible: text !== ""
                        width: Math.min(implicitWidth, Math.max(0, textColumn.width - codeText.width - factsGap.width))
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                    }
                }

                StyledText {
                    objectName: "episodeTitle"
                    width: textColumn.width
                    textStyle: TarvoType.titleMedium
                    font.weight: Font.Bold
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft // mirrored with the layout
                    text: card.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                // Kept at two lines' height without a plot too, so every card is as tall.
                Item {
                    objectName: "episodePlotBox"
                    width: textColumn.width
                    height: EpisodeCardMetrics.plotBoxHeight
                    StyledText {
                        objectName: "episodePlot"
                        width: parent.width
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.textTertiary
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft // mirrored with the layout
                        text: card.shownPlot
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                    }
                }
            }
        }

        Rectangle {
            objectName: "episodeFocusFrame"
            anchors.fill: parent
            radius: 8
            color: card.hoverOnly ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
            border.width: card.focused ? 2 : (card.hoverOnly ? 1 : 0)
            border.color: card.focused ? TarvoColors.accent : Qt.rgba(1, 1, 1, 0.4)
        }
    }
}
