pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Audio

// One audiobook: its cover, title, authors and description, then its chapters; a chapter opens
// the player, which goes on to the next chapters. Behaviour lives in AudiobookDetailState.
Rectangle {
    id: page
    objectName: "audiobookDetailScreen"

    required property AudiobookDetailState detail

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
            DetailBackButton { id: back; objectName: "audiobookBack" }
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
        AudioSpinner { anchors.centerIn: parent; visible: page.detail.status === "loading" }
        AudioMessage {
            id: message
            objectName: "audiobookChaptersMessage"
            anchors.centerIn: parent
            visible: page.detail.status === "error" || page.detail.status === "empty"
            message: Strings.tr("audiobooks_no_chapters", Strings.revision)
            takesFocus: true
            onRetried: page.detail.retry()
        }
        Column {
            id: bookHeader
            objectName: "audiobookHeader"
            visible: page.detail.status === "ready"
            anchors.top: bar.bottom
            anchors.topMargin: 16
            x: 16
            width: page.width - 32
            spacing: 0
            bottomPadding: 16
            Row {
                spacing: 16
                Rectangle {
                    width: 96
                    height: 132
                    radius: 8
                    clip: true
                    color: TarvoColors.bgSecondary
                    Artwork { anchors.fill: parent; url: page.detail.coverUrl; icon: "book"; decodeWidth: 200 }
                }
                Column {
                    width: bookHeader.width - 112
                    spacing: 4
                    StyledText { width: parent.width; horizontalAlignment: Text.AlignLeft; text: page.detail.title; wrapMode: Text.WordWrap; textStyle: TarvoType.titleMedium; color: "white" }
                    StyledText { width: parent.width; horizontalAlignment: Text.AlignLeft; visible: page.detail.authors !== ""; text: Strings.tr("audiobooks_by", Strings.revision) + " " + page.detail.authors; wrapMode: Text.WordWrap; textStyle: TarvoType.bodyMedium; color: TarvoColors.accentHover }
                    StyledText { width: parent.width; horizontalAlignment: Text.AlignLeft; visible: text !== ""; text: page.detail.meta; textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary }
                }
            }
            StyledText {
                visible: page.detail.description !== ""
                topPadding: 16
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: page.detail.description
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
            StyledText {
                objectName: "audiobookChaptersHeading"
                topPadding: 24
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: Strings.tr("audiobooks_chapters", Strings.revision) + (list.count > 0 ? " · " + list.count : "")
                textStyle: TarvoType.titleMedium
                color: "white"
            }
        }
        ListView {
            id: list
            objectName: "audiobookChapters"
            visible: page.detail.status === "ready"
            anchors.top: bookHeader.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            spacing: 8
            clip: true
            model: page.detail.chapters
            delegate: TarvoFocusable {
                id: chapter
                required property int index
                required property string title
                required property int number
                objectName: "audiobookChapter_" + index
                width: list.width
                borderRadius: 8
                Accessible.role: Accessible.Button
                Accessible.name: chapter.title
                onSelect: page.detail.play(index)
                Rectangle {
                    implicitWidth: chapter.width
                    implicitHeight: Math.max(60, name.implicitHeight + 24)
                    radius: 8
                    color: TarvoColors.bgSecondary
                    Rectangle {
                        id: badge
                        // Anchored, not placed by x: right to left the row mirrors.
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        radius: 18
                        color: TarvoColors.bgTertiary
                        StyledText { anchors.centerIn: parent; text: chapter.number; textStyle: TarvoType.bodyMedium; color: TarvoColors.textSecondary }
                    }
                    StyledText {
                        id: name
                        anchors.left: badge.right
                        anchors.leftMargin: 12
                        anchors.right: icon.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignLeft
                        text: chapter.title
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        textStyle: TarvoType.bodyLarge
                        color: "white"
                    }
                    TarvoIcon {
                        id: icon
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "play_circle_outline"
                        size: 26
                        color: TarvoColors.accentHover
                    }
                }
            }
        }
    }
}
