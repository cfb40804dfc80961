pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// What a wide carousel draws over its billboard for the current slide: badges, title, subtitle,
// progress, rating and tagline, plot and buttons in one block that is scaled down as a whole
// when the carousel is too low for it (HeroRules holds the budget).
Item {
    id: overlay

    // The current slide's roles by name (see HeroSlide).
    property var item: ({})
    // function(what, action): runs a button (see HeroCarousel.trigger).
    property var trigger: null
    property bool showPoster: false
    property real carouselHeight: height
    // function(): Up on the buttons hands focus back to the billboard.
    property var upAction: null
    // The first button ("heroWatchNow"), or null when there is none to focus.
    readonly property HeroButton watchNow: {
        const first = hasActions ? liveRow.first as HeroButton : watchButton
        return first && first.pressable ? first : null
    }

    readonly property bool isShort: Window.height < 500
    readonly property real leftPad: HeroRules.leftInset(isShort)
    readonly property real rightPad: isShort ? 20 : 28
    readonly property real topPad: isShort ? 16 : 20
    readonly property real bottomPad: isShort ? 16 : 30
    readonly property real blockW: HeroRules.blockWidth(isShort, width)
    readonly property bool hasSubtitle: !!item.subtitle
    readonly property bool hasProgress: item.progress !== undefined && item.progress !== null
    readonly property var slots: HeroRules.slotHeights(isShort, hasSubtitle, hasProgress)
    readonly property real blockH: HeroRules.blockHeight(isShort, hasSubtitle, hasProgress)
    readonly property real budgetScale: HeroRules.blockScale(carouselHeight - (isShort ? 32 : 50), blockH)
    readonly property real textW: showPoster ? HeroRules.textBudget((carouselHeight - 56) * 2 / 3, budgetScale, width, leftPad, blockW)
                                             : blockW
    readonly property color accentColor: item.gradient && item.gradient.length > 0 ? item.gradient[0] : TarvoColors.accent
    readonly property bool realRating: HeroRules.hasRealRating(item.rating || "")
    readonly property bool hasActions: !!item.actions && item.actions.length > 0
    // Right to left (inherited from the page): the block keeps to the right, the start edge,
    // with its texts, chips and buttons reading from there; anchors follow by themselves.
    readonly property bool mirrored: LayoutMirroring.enabled

    // The button's action for `what`, or null when the slide does not offer it.
    function actionFor(what, offered, index) {
        return offered && typeof trigger === "function" ? () => trigger(what, index) : null
    }

    Item {
        id: block
        objectName: "heroOverlayBlock"
        width: overlay.blockW
        height: overlay.blockH
        anchors.left: parent.left
        anchors.leftMargin: overlay.leftPad
        y: overlay.height - overlay.bottomPad - height
        transformOrigin: overlay.mirrored ? Item.BottomRight : Item.BottomLeft
        scale: Math.min(1, (overlay.height - overlay.topPad - overlay.bottomPad) / Math.max(1, height),
                        (overlay.width - overlay.leftPad - overlay.rightPad) / Math.max(1, width))

        Column {
            id: texts
            objectName: "heroOverlayTexts"
            anchors.left: parent.left
            width: overlay.textW
            enabled: false

            property string shownTitle: overlay.item.title || ""
            onShownTitleChanged: fade.restart()
            NumberAnimation { id: fade; target: texts; property: "opacity"; from: 0; to: 1; duration: 350 }

            Item {
                width: parent.width
                height: overlay.isShort ? 28 : 30
                Row {
                    objectName: "heroOverlayBadges"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TarvoSpacing.sm
                    HeroBadge { text: overlay.item.badge || ""; tone: overlay.item.badgeColor || overlay.accentColor; large: true }
                    HeroBadge { text: overlay.item.secondBadge || ""; tone: overlay.accentColor; large: true }
                }
            }
            Item { width: 1; height: overlay.isShort ? 8 : 10 }
            Item {
                width: parent.width
                height: overlay.isShort ? 22 : 36
                StyledText {
                    objectName: "heroOverlayTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft // mirrored with the layout
                    text: overlay.item.title || ""
                    textStyle: overlay.isShort ? TarvoType.displaySmall : TarvoType.displayLarge
                    lineHeight: font.pixelSize * 1.05
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Item { width: 1; height: overlay.isShort ? 3 : 4 }
            Item {
                width: parent.width
                height: overlay.slots.subtitle
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: overlay.hasSubtitle && parent.height > 0
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft // mirrored with the layout
                    text: overlay.item.subtitle || ""
                    textStyle: TarvoType.bodyLarge
                    font.pixelSize: overlay.isShort ? 19 : 24
                    font.weight: 700
                    lineHeight: font.pixelSize * 1.2
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Item { width: 1; height: 6 }
            Item {
                anchors.left: parent.left
                width: overlay.isShort ? 240 : 360
                height: overlay.slots.progress
                Column {
                    visible: overlay.hasProgress
                    width: parent.width
                    spacing: overlay.isShort ? 3 : 5
                    Rectangle {
                        objectName: "heroOverlayProgress"
                        width: parent.width
                        height: 5
                        radius: 3
                        color: Qt.rgba(1, 1, 1, 0.24)
                        Rectangle {
                            anchors.left: parent.left
                            height: parent.height
                            radius: 3
                            width: parent.width * Math.max(0, Math.min(1, Number(overlay.item.progress) || 0))
                            color: overlay.accentColor
                        }
                    }
                    StyledText {
                        visible: !!overlay.item.progressLabel
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft // mirrored with the layout
                        text: overlay.item.progressLabel || ""
                        textStyle: TarvoType.bodySmall
                        color: Qt.rgba(1, 1, 1, 0.7)
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
            Item { width: 1; height: 6 }
            Item {
                width: parent.width
                height: 34
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: TarvoSpacing.md
                    HeroRatingStandIn { id: bigChip; objectName: "heroOverlayRating"; visible: overlay.realRating; rating: overlay.item.rating || ""; large: true }
                    StyledText {
                        objectName: "heroOverlayTagline"
                        readonly property bool upper: !overlay.item.keepTaglineCase
                        width: parent.width - (bigChip.visible ? bigChip.width + 12 : 0)
                        horizontalAlignment: Text.AlignLeft // mirrored with the layout
                        text: upper ? (overlay.item.tagline || "").toUpperCase() : (overlay.item.tagline || "")
                        textStyle: TarvoType.bodyLarge
                        font.pixelSize: 19
                        font.weight: 600
                        font.letterSpacing: upper ? 1.2 : 0
                        color: TarvoColors.textSecondary
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
            Item { width: 1; height: overlay.isShort ? 0 : 10 }
            Item {
                width: parent.width
                height: overlay.isShort ? 0 : overlay.slots.description
                StyledText {
                    objectName: "heroOverlayDescription"
                    visible: !overlay.isShort
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft // mirrored with the layout
                    text: overlay.item.description || ""
                    textStyle: TarvoType.bodyLarge
                    font.pixelSize: 19
                    lineHeight: 19 * 1.3
                    color: TarvoColors.textSecondary
                    wrapMode: Text.WordWrap
                    maximumLineCount: Math.max(1, overlay.slots.lines)
                    elide: Text.ElideRight
                }
            }
        }

        Item {
            id: buttonSlot
            objectName: "heroOverlayButtons"
            anchors.bottom: parent.bottom
            width: overlay.blockW
            height: overlay.isShort ? 38 : 40
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up && typeof overlay.upAction === "function") {
                    overlay.upAction()
                    event.accepted = true
                }
            }

            Row {
                visible: !overlay.hasActions
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: overlay.isShort ? 8 : 12
                HeroButton {
                    id: watchButton
                    objectName: "heroWatchNow"
                    icon: "play_arrow"
                    label: overlay.item.watchLabel || Strings.tr("watch_now", Strings.revision)
                    primary: true
                    action: overlay.actionFor("watch", !overlay.hasActions && !!overlay.item.watchable)
                    compact: overlay.isShort
                }
                HeroButton {
                    objectName: "heroMoreInfo"
                    visible: !!overlay.item.moreInfo
                    icon: "info"
                    label: Strings.tr("more_info", Strings.revision)
                    action: overlay.actionFor("moreInfo", !overlay.hasActions && !!overlay.item.moreInfo)
                    compact: overlay.isShort
                }
            }

            Flickable {
                id: liveRow
                visible: overlay.hasActions
                readonly property real gap: overlay.isShort ? 6 : 8
                readonly property real minW: HeroRules.liveActionMinWidth(overlay.isShort, overlay.blockW,
                                                                          overlay.hasActions ? overlay.item.actions.length : 1)
                property Item first: null
                // The place of the focused button, so a changed list (Preview turning into Mute)
                // gives the focus back to the button in the same place.
                property int focusedAt: -1
                property bool regain: false
                anchors.fill: parent
                contentWidth: actionsRow.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: actionsRow
                    // The flickable's content is not mirrored with the page: a row shorter than
                    // the slot keeps to its start edge by hand.
                    x: overlay.mirrored ? Math.max(0, liveRow.width - width) : 0
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: liveRow.gap
                    Repeater {
                        model: overlay.hasActions ? overlay.item.actions : []
                        HeroButton {
                            required property var modelData
                            required property int index
                            objectName: index === 0 ? "heroWatchNow" : "heroAction" + index
                            icon: modelData.icon || ""
                            label: modelData.label || ""
                            primary: !!modelData.primary
                            action: overlay.actionFor("action", !!modelData.pressable, index)
                            compact: overlay.isShort
                            minimumWidth: liveRow.minW
                            onActiveFocusChanged: if (activeFocus) liveRow.focusedAt = index
                            Component.onCompleted: {
                                if (index === 0) liveRow.first = this
                                if (liveRow.regain && index === liveRow.focusedAt) {
                                    liveRow.regain = false
                                    forceActiveFocus()
                                }
                            }
                            Component.onDestruction: {
                                if (liveRow.first === this) liveRow.first = null
                                if (activeFocus) liveRow.regain = true
                            }
                        }
                    }
                }
            }
        }
    }
}
