import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.YoutubePlayer

// RailPanel loads the rail's component in its own context, which Qt 6.4 refuses for bound
// components, so the file stays unbound.
// qmllint disable unqualified

// The clip page: the title bar, the related clips beside (or above) the video, the transport row
// and the clip's title. Every rule is the ArchivePlayerState's; Back leaves through the navigator.
Rectangle {
    id: page
    objectName: "archivePlayerScreen"

    required property ArchivePlayerState player

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Component.onDestruction: page.player.leave()

    // The rail, once its loader made it.
    property ClipRail rail: null

    function firstCard() {
        const card = page.rail && !page.player.full ? page.rail.firstCard() : null
        return card ? FocusKit.moveFocus(card) : false
    }
    function toPlay() { return FocusKit.moveFocus(playButton) }

    Timer { interval: 0; running: true; onTriggered: if (!page.firstCard()) page.toPlay() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        leftHandler: page.firstCard
        rightHandler: page.toPlay
        onLost: page.firstCard()
        Keys.onPressed: event => { event.accepted = page.player.handleKey(event.key) }

        Rectangle {
            id: titleBar
            width: parent.width
            height: 64
            color: TarvoColors.bgPrimary
            PageBackButton {
                id: back
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                anchors.left: back.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    objectName: "clipTitleBar"
                    width: parent.width
                    text: page.player.title
                    textStyle: TarvoType.titleLarge
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StyledText {
                    width: parent.width
                    visible: text !== ""
                    text: page.player.subtitle
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        RailPanel {
            id: panel
            objectName: "clipPanel"
            x: 16
            y: titleBar.height + 16
            width: parent.width - 32
            height: parent.height - y - 16
            railWidth: page.player.full ? 0 : 300
            stripHeight: page.player.full ? 0 : 108
            rail: Component {
                ClipRail {
                    id: clipRail
                    axis: panel.railAxis
                    model: page.player.rail
                    Component.onCompleted: page.rail = clipRail
                    visible: !page.player.full
                    onChose: source => page.player.choose(source)
                }
            }

            Flickable {
                anchors.fill: parent
                contentHeight: column.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: column
                    width: parent.width
                    spacing: 12
                    Rectangle {
                        objectName: "clipVideo"
                        width: parent.width
                        height: width * 9 / 16
                        radius: 8
                        color: "black"
                        clip: true
                        Artwork {
                            objectName: "clipStill"
                            anchors.fill: parent
                            visible: !page.player.started
                            url: page.player.still
                            icon: "play_circle_outline"
                            decodeWidth: 640
                        }
                        YoutubePlayer {
                            anchors.fill: parent
                            controller: page.player.controller as YoutubePlayerController
                            aspectRatio: 16 / 9
                            focusTarget: playButton
                            activeFocusOnTab: false
                        }
                    }
                    Row {
                        id: transport
                        width: parent.width
                        spacing: 8
                        ClipTransportButton { objectName: "clipBack30"; icon: "replay_30"; onSelect: page.player.skip(-30) }
                        ClipTransportButton { objectName: "clipBack10"; icon: "replay_10"; onSelect: page.player.skip(-10) }
                        ClipTransportButton {
                            id: playButton
                            objectName: "clipPlay"
                            icon: page.player.playing ? "pause" : "play_arrow"
                            label: page.player.playing ? "Pause" : "Play"
                            wide: true
                            onSelect: page.player.togglePlay()
                        }
                        ClipTransportButton { objectName: "clipForward10"; icon: "forward_10"; onSelect: page.player.skip(10) }
                        ClipTransportButton { objectName: "clipForward30"; icon: "forward_30"; onSelect: page.player.skip(30) }
                        Item {
                            height: 1
                            width: Math.max(0, transport.width - 5 * 56 - 60 - 2 * 96 - 7 * 8)
                        }
                        ClipTransportButton {
                            objectName: "clipCaptions"
                            icon: page.player.captions ? "closed_caption" : "closed_caption_disabled"
                            label: "CC"
                            highlighted: page.player.captions
                            onSelect: page.player.toggleCaptions()
                        }
                        ClipTransportButton {
                            objectName: "clipFull"
                            icon: page.player.full ? "fullscreen_exit" : "fullscreen"
                            label: page.player.full ? "Exit" : "Full"
                            onSelect: page.player.toggleFull()
                        }
                    }
                    StyledText {
                        width: parent.width
                        text: page.player.title
                        textStyle: TarvoType.bodyLarge
                        color: "white"
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    StyledText {
                        width: parent.width
                        visible: text !== ""
                        text: page.player.subtitle
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.textSecondary
                    }
                }
            }
        }
    }
}
