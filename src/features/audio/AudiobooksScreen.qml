pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Audio

// Audiobooks: the banner, the search field and the catalogue (or what a search found) as a grid.
// Behaviour lives in AudiobooksState; this file lays it out.
Rectangle {
    id: page
    objectName: "audiobooksScreen"

    required property AudiobooksState books
    property string activity: ""

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }
    TextController { id: field }

    function seat() {
        const first = results.itemAtIndex(0)
        if (first) first.forceActiveFocus()
        else if (message.visible) message.button.forceActiveFocus()
    }
    Connections {
        target: page.books
        function onChanged() { if (!page.activeFocus || page.Window.activeFocusItem === null) Later.call(page.seat) }
    }
    Timer { interval: 0; running: true; onTriggered: page.seat() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.seat()

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: content.height + 32
            clip: true
            Behavior on contentY { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

            Column {
                id: content
                width: scroller.width
                spacing: 16
                topPadding: 16

                Row {
                    x: 16
                    spacing: 12
                    DetailBackButton { objectName: "audiobooksBack" }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.tr("audiobooks_title", Strings.revision)
                        textStyle: TarvoType.titleLarge
                        color: "white"
                    }
                }
                HubFeatureBanner {
                    width: parent.width
                    title: "Audiobooks"
                    subtitle: "Classic books read aloud, free — from the public-domain LibriVox library."
                    icon: "headset"
                    tint: page.books.tint
                }
                TvSearchField {
                    objectName: "audiobooksSearch"
                    x: 16
                    width: Math.min(parent.width - 32, 560)
                    controller: field
                    hint: Strings.tr("audiobooks_search_hint", Strings.revision)
                    onSubmitted: (text) => page.books.submit(text)
                    onChanged: (text) => page.books.textEdited(text)
                }
                Item {
                    width: parent.width
                    height: Math.max(200, results.visible ? results.height : 0)
                    AudioSpinner { anchors.centerIn: parent; visible: page.books.status === "loading" }
                    AudioMessage {
                        id: message
                        objectName: "audiobooksMessage"
                        takesFocus: true
                        anchors.centerIn: parent
                        visible: page.books.status === "empty" || page.books.status === "error"
                        message: page.books.status === "error" ? Strings.tr("audiobooks_unreachable", Strings.revision)
                                                                  : Strings.tr("audiobooks_none", Strings.revision)
                        onRetried: page.books.retry()
                    }
                    AudioGrid {
                        id: results
                        objectName: "audiobooksGrid"
                        visible: page.books.status === "ready"
                        x: 16
                        width: parent.width - 32
                        model: page.books.books
                        onFirstRowFocused: if (scroller.contentY > 0) scroller.contentY = 0
                        placeholderIcon: "book"
                        onPicked: (index) => page.books.open(index)
                    }
                }
            }
        }
    }
}
