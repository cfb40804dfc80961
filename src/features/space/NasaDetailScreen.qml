pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Space

// One picture of the day: the picture, title, date, credit and the whole explanation; a video
// entry shows its address to open in a browser. Up and Down scroll.
Rectangle {
    id: page
    objectName: "nasaDetailScreen"

    required property var entry

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        PageBackButton { id: back; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter; autofocus: true }
        StyledText {
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: page.entry.title ?? ""
            textStyle: TarvoType.displaySmall
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Flickable {
        id: scroll
        objectName: "nasaDetailScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        contentHeight: body.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Keys.onUpPressed: scroll.contentY = Math.max(0, scroll.contentY - 260)
        Keys.onDownPressed: scroll.contentY = Math.min(Math.max(0, scroll.contentHeight - scroll.height), scroll.contentY + 260)
        Column {
            id: body
            width: scroll.width
            spacing: 4
            Rectangle {
                width: parent.width
                height: width * 9 / 16
                radius: 8
                clip: true
                color: "black"
                ApodImage { anchors.fill: parent; url: page.entry.image ?? ""; video: page.entry.video ?? false; decodeWidth: 1280 }
            }
            Item { width: 1; height: 12 }
            StyledText { width: parent.width; text: page.entry.title ?? ""; textStyle: TarvoType.displayMedium; color: "white"; wrapMode: Text.WordWrap }
            Row {
                spacing: 8
                StyledText { visible: text !== ""; text: page.entry.date ?? ""; textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary }
                ApodVideoBadge { visible: page.entry.video ?? false }
            }
            StyledText { visible: (page.entry.credit ?? "") !== ""; text: "© " + (page.entry.credit ?? ""); textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary }
            Column {
                visible: (page.entry.video ?? false) && (page.entry.url ?? "") !== ""
                width: parent.width
                topPadding: 8
                spacing: 4
                StyledText { width: parent.width; text: Strings.tr("nasa_video_note", Strings.revision); textStyle: TarvoType.bodySmall; color: TarvoColors.textSecondary; wrapMode: Text.WordWrap }
                TextEdit {
                    objectName: "nasaVideoUrl"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    text: page.entry.url ?? ""
                    color: TarvoColors.accent
                    font.pixelSize: 13
                }
            }
            StyledText { visible: text !== ""; topPadding: 12; width: parent.width; text: page.entry.explanation ?? ""; textStyle: TarvoType.bodyLarge; color: TarvoColors.textSecondary; wrapMode: Text.WordWrap }
        }
    }
    Component.onCompleted: Later.call(() => scroll.forceActiveFocus())
}
