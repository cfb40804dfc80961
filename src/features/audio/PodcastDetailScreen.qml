pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Audio

// One podcast: its picture, name, author and genre, then its episodes; an episode opens the
// player. Behaviour lives in PodcastDetailState; this file lays it out.
Rectangle {
    id: page
    objectName: "podcastDetailScreen"

    required property PodcastDetailState detail

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    function seat() {
        const first = list.itemAtIndex(0)
        if (first) first.forceActiveFocus()
        else if (message.visible) message.button.forceActiveFocus()
        else back.forceActiveFocus()
    }
    Timer { interval: 0; running: true; onTriggered: page.seat() }
    Connections {
        target: page.detail
        function onChanged() { Later.call(page.seat) }
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.seat()

        Row {
            id: bar
            x: 16
            y: 16
            spacing: 12
            DetailBackButton { id: back; objectName: "podcastBack" }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                width: page.width - 100
                // On the reading side: a text's own alignment follows its own direction.
                horizontalAlignment: Text.AlignLeft
                text: page.detail.title
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }
        Row {
            id: header
            anchors.top: bar.bottom
            anchors.topMargin: 16
            x: 16
            spacing: 16
            Rectangle {
                width: 88
                height: 88
                radius: 8
                clip: true
                color: TarvoColors.bgTertiary
                Artwork { anchors.fill: parent; url: page.detail.artUrl; icon: "mic_none"; decodeWidth: 200 }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: page.width - 140
                spacing: 4
                StyledText { width: parent.width; horizontalAlignment: Text.AlignLeft; text: page.detail.title; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight; textStyle: TarvoType.titleMedium; color: "white" }
                StyledText { width: parent.width; horizontalAlignment: Text.AlignLeft; visible: text !== ""; text: page.detail.author; elide: Text.ElideRight; textStyle: TarvoType.bodyMedium; color: TarvoColors.textSecondary }
                Rectangle {
                    visible: page.detail.genre !== ""
                    // Anchored, not left at x 0: right to left it sits on the reading side.
                    anchors.left: parent.left
                    width: genreText.implicitWidth + 12
                    height: genreText.implicitHeight + 4
                    radius: 4
                    color: TarvoColors.withAlpha(TarvoColors.accent, 0.18)
                    StyledText { id: genreText; anchors.centerIn: parent; text: page.detail.genre; textStyle: TarvoType.labelSmall; color: TarvoColors.accent }
                }
            }
        }
        Rectangle {
            id: divider
            anchors.top: header.bottom
            anchors.topMargin: 16
            width: parent.width
            height: 1
            color: TarvoColors.bgTertiary
        }
        Item {
            anchors.top: divider.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            AudioSpinner { anchors.centerIn: parent; visible: page.detail.status === "loading" }
            AudioMessage {
                id: message
                objectName: "podcastEpisodesMessage"
                anchors.centerIn: parent
                visible: page.detail.status === "error" || page.detail.status === "empty"
                message: page.detail.status === "error" ? Strings.tr("podcasts_episodes_unreachable", Strings.revision)
                                                        : Strings.tr("podcasts_no_episodes", Strings.revision)
                onRetried: page.detail.retry()
            }
            ListView {
                id: list
                objectName: "podcastEpisodes"
                visible: page.detail.status === "ready"
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                clip: true
                model: page.detail.episodes
                delegate: TarvoFocusable {
                    id: episode
                    required property int index
                    required property string title
                    required property string line
                    objectName: "podcastEpisode_" + index
                    width: list.width
                    borderRadius: 8
                    Accessible.role: Accessible.Button
                    Accessible.name: episode.title
                    onSelect: page.detail.play(index)
                    Rectangle {
                        implicitWidth: episode.width
                        implicitHeight: Math.max(68, texts.implicitHeight + 24)
                        radius: 8
                        color: TarvoColors.bgSecondary
                        Rectangle {
                            id: symbol
                            // Anchored, not placed by x: right to left the row mirrors.
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44
                            height: 44
                            radius: 8
                            color: TarvoColors.accentMuted
                            TarvoIcon { anchors.centerIn: parent; name: "play_arrow"; size: 28; color: "white" }
                        }
                        Column {
                            id: texts
                            anchors.left: symbol.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            StyledText { width: parent.width; horizontalAlignment: Text.AlignLeft; text: episode.title; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight; textStyle: TarvoType.bodyLarge; color: "white" }
                            StyledText { width: parent.width; horizontalAlignment: Text.AlignLeft; visible: text !== ""; text: episode.line; elide: Text.ElideRight; textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary }
                        }
                    }
                }
            }
        }
    }
}
