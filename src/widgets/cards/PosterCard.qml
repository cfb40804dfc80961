pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The focusable 2:3 poster tile of a film or series, with its title and subtitle below. The
// card draws its own focus frame around the poster only; which picture it shows when the item
// has none is PosterCardModel's.
TarvoFocusable {
    id: card

    property string shownTitle: ""
    property bool showPlaylistMark: false
    property bool selectMode: false
    property bool selected: false
    property string deviceLabel: ""
    property string title: ""
    property string posterUrl: ""
    property string subtitle: ""
    property string rating: ""
    // A number 0..1, or undefined for no bar.
    property var progress: undefined
    property string fallbackId: ""
    property string playlistId: ""
    property bool isSeries: false
    property string shareTitle: ""
    property bool adult: false

    readonly property alias address: rules.address
    readonly property real posterHeight: width * 1.5

    borderRadius: TarvoRadii.card
    glow: false
    showRing: false
    implicitWidth: 160
    implicitHeight: column.implicitHeight

    PosterCardModel {
        id: rules
        title: card.title
        shownTitle: card.shownTitle
        posterUrl: card.posterUrl
        fallbackId: card.fallbackId
        playlistId: card.playlistId
        shareTitle: card.shareTitle
        rating: card.rating
        isSeries: card.isSeries
        adult: card.adult
        showPlaylistMark: card.showPlaylistMark
    }

    Column {
        id: column
        width: card.width
        spacing: 0

        Item {
            id: poster
            objectName: "posterFrame"
            width: card.width
            height: card.posterHeight

            // Stands in for the accent shadow (blur 16, spread 1) behind the focused poster.
            Repeater {
                model: card.focused ? 3 : 0
                Rectangle {
                    required property int index
                    anchors.fill: parent
                    anchors.margins: -(1 + index * 5)
                    radius: TarvoRadii.card + 1 + index * 5
                    color: TarvoColors.withAlpha(TarvoColors.accent, 0.55 / (index + 2))
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: TarvoRadii.card
                clip: true
                color: TarvoColors.bgSecondary

                Artwork {
                    objectName: "posterArtwork"
                    anchors.fill: parent
                    url: rules.address
                    icon: "movie"
                    decodeWidth: 360
                    keepFullWidth: false
                    brandFallback: true
                    adult: card.adult
                    fit: Image.PreserveAspectCrop
                }

                Rectangle {
                    objectName: "selectedTint"
                    anchors.fill: parent
                    visible: card.selectMode && card.selected
                    color: TarvoColors.withAlpha(TarvoColors.accent, 0.28)
                }

                Rectangle {
                    objectName: "progressBar"
                    visible: card.progress !== undefined && card.progress !== null
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 3
                    color: TarvoColors.progressTrack
                    Rectangle {
                        height: parent.height
                        width: parent.width * Math.max(0, Math.min(1, Number(card.progress) || 0))
                        color: TarvoColors.accent
                    }
                }
            }

            Rectangle {
                objectName: "ratingChip"
                visible: rules.showsRating
                x: 6
                y: 6
                width: chipRow.implicitWidth + 12
                height: chipRow.implicitHeight + 4
                radius: TarvoRadii.chip
                color: TarvoColors.fillOnArt
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 3
                    KitGlyph { name: "star"; size: 12; color: TarvoColors.ratingStar; anchors.verticalCenter: parent.verticalCenter }
                    StyledText { text: card.rating; textStyle: TarvoType.bodySmall; color: "white" }
                }
            }

            // A plain child rather than a loaded one: a component of this bound file cannot be
            // made by a Loader. Hidden, its blank id keeps it from following any playlist.
            PlaylistMark {
                objectName: "playlistMark"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                visible: rules.showsPlaylistMark
                playlistId: rules.showsPlaylistMark ? card.playlistId.trim() : ""
                size: 14
            }

            Rectangle {
                objectName: "deviceLabel"
                visible: card.deviceLabel !== ""
                x: 6
                y: 6
                width: deviceRow.implicitWidth + 12
                height: deviceRow.implicitHeight + 6
                radius: TarvoRadii.chip
                color: TarvoColors.posterBadge
                border.width: 1
                border.color: TarvoColors.withAlpha(TarvoColors.accent, 0.85)
                Row {
                    id: deviceRow
                    anchors.centerIn: parent
                    spacing: 3
                    KitGlyph { name: "devices"; size: 10; color: TarvoColors.accentHover; anchors.verticalCenter: parent.verticalCenter }
                    StyledText {
                        textStyle: TarvoType.labelSmall
                        font.pixelSize: 9
                        font.weight: 700
                        color: "white"
                        text: card.deviceLabel
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        width: Math.min(implicitWidth, card.width * 0.62)
                    }
                }
            }

            Rectangle {
                objectName: "selectBox"
                visible: card.selectMode
                width: 22
                height: 22
                radius: TarvoRadii.chip
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 6
                anchors.bottomMargin: 10
                color: card.selected ? TarvoColors.accent : TarvoColors.posterBadge
                border.width: 1
                border.color: card.selected ? TarvoColors.accent : Qt.rgba(1, 1, 1, 0.75)
                KitGlyph {
                    anchors.centerIn: parent
                    visible: card.selected
                    name: "check"
                    size: 16
                    color: TarvoColors.onAccent
                }
            }

            Rectangle {
                objectName: "posterFocusFrame"
                anchors.fill: parent
                radius: TarvoRadii.card
                color: "transparent"
                border.width: 3
                border.color: card.focused ? "white" : "transparent"
                Behavior on border.color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
            }
        }

        Item { width: 1; height: 8 }

        // Focused, a title too long for the card slides to its end and back; otherwise it is
        // cut with an ellipsis. The hidden scrolling line keeps no steps running.
        Item {
            width: card.width
            height: plainTitle.implicitHeight

            StyledText {
                id: plainTitle
                objectName: "posterTitle"
                visible: !card.focused
                width: card.width
                text: rules.titleText
                textStyle: TarvoType.titleMedium
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            ScrollingText {
                objectName: "posterScrollingTitle"
                visible: card.focused
                width: card.width
                text: card.focused ? rules.titleText : ""
                textStyle: TarvoType.titleMedium
            }
        }

        StyledText {
            objectName: "posterSubtitle"
            visible: card.subtitle !== ""
            width: card.width
            text: card.subtitle
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
