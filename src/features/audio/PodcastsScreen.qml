pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Audio

// Podcasts: the banner, the search field, the topic chips and the podcasts found as a grid.
// Behaviour lives in PodcastsState; this file lays it out.
Rectangle {
    id: page
    objectName: "podcastsScreen"

    required property PodcastsState podcasts
    property string activity: ""

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }
    TextController { id: field }

    function seat() {
        const chip = topics.itemAtIndex(0)
        if (chip) chip.forceActiveFocus()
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
                    DetailBackButton { objectName: "podcastsBack" }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.tr("podcasts_title", Strings.revision)
                        textStyle: TarvoType.titleLarge
                        color: "white"
                    }
                }
                HubFeatureBanner {
                    width: parent.width
                    title: "Podcasts"
                    subtitle: "Stories, talk shows and interviews — new episodes as they land."
                    icon: "mic_none"
                    tint: page.podcasts.tint
                }
                TvSearchField {
                    objectName: "podcastsSearch"
                    x: 16
                    width: Math.min(parent.width - 32, 560)
                    controller: field
                    hint: Strings.tr("podcasts_search_hint", Strings.revision)
                    onSubmitted: (text) => page.podcasts.submit(text)
                }
                ListView {
                    id: topics
                    objectName: "podcastTopics"
                    x: 16
                    width: parent.width - 32
                    height: 56
                    orientation: ListView.Horizontal
                    spacing: 8
                    model: page.podcasts.topics
                    delegate: AudioChip {
                        required property int index
                        required property string label
                        required property bool selected
                        caption: label
                        chosen: selected
                        objectName: "podcastTopic_" + index
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        onSelect: { field.clear(); page.podcasts.selectTopic(index) }
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(200, results.visible ? results.height : 0)
                    AudioSpinner { anchors.centerIn: parent; visible: page.podcasts.status === "loading" }
                    AudioMessage {
                        objectName: "podcastsMessage"
                        anchors.centerIn: parent
                        visible: page.podcasts.status === "empty" || page.podcasts.status === "error"
                        message: page.podcasts.status === "error" ? Strings.tr("podcasts_unreachable", Strings.revision)
                                                                  : Strings.tr("podcasts_none_found", Strings.revision)
                        onRetried: page.podcasts.retry()
                    }
                    AudioGrid {
                        id: results
                        objectName: "podcastsGrid"
                        visible: page.podcasts.status === "ready"
                        x: 16
                        width: parent.width - 32
                        model: page.podcasts.podcasts
                        onFirstRowFocused: if (scroller.contentY > 0) scroller.contentY = 0
                        onPicked: (index) => page.podcasts.open(index)
                    }
                }
            }
        }
    }
}
