pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The caption a slide carries on a narrow window: badges, title, progress, facts, plot and the
// buttons, anchored bottom-left. Values differ between a landscape and a portrait window.
Item {
    id: caption

    property var item: ({})
    // function(what, action): runs a button (see HeroCarousel.trigger).
    property var trigger: null
    property bool landscape: false
    property color accentColor: TarvoColors.accent

    readonly property real pad: landscape ? 12 : 16
    readonly property real gap: landscape ? 4 : 8
    readonly property bool hasActions: !!item.actions && item.actions.length > 0
    readonly property bool realRating: HeroRules.hasRealRating(item.rating || "")
    // Right to left (inherited from the page): everything keeps to the right, the start edge.
    readonly property bool mirrored: LayoutMirroring.enabled

    // The button's action for `what`, or null when the slide does not offer it.
    function actionFor(what, offered, index) {
        return offered && typeof trigger === "function" ? () => trigger(what, index) : null
    }

    Column {
        id: column
        x: caption.pad
        width: caption.width - 2 * caption.pad
        anchors.bottom: parent.bottom
        anchors.bottomMargin: caption.pad
        spacing: 0

        Row {
            anchors.left: parent.left
            spacing: TarvoSpacing.sm
            HeroBadge { text: caption.item.badge || ""; tone: caption.item.badgeColor || caption.accentColor }
            HeroBadge { text: caption.item.secondBadge || ""; tone: caption.accentColor }
        }
        Item { width: 1; height: caption.landscape ? 6 : 10 }
        StyledText {
            objectName: "heroCaptionTitle"
            width: column.width
            horizontalAlignment: Text.AlignLeft // mirrored with the layout
            text: caption.item.title || ""
            textStyle: caption.landscape ? TarvoType.titleLarge : TarvoType.displaySmall
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item { width: 1; height: caption.gap; visible: caption.item.progress !== undefined }
        Rectangle {
            visible: caption.item.progress !== undefined
            anchors.left: parent.left
            width: caption.landscape ? 220 : 320
            height: 5
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.24)
            Rectangle {
                anchors.left: parent.left
                height: parent.height
                radius: 3
                width: parent.width * Math.max(0, Math.min(1, Number(caption.item.progress) || 0))
                color: caption.accentColor
            }
        }
        Item { width: 1; height: caption.gap; visible: caption.realRating || !!caption.item.metaLine }
        Row {
            visible: caption.realRating || !!caption.item.metaLine
            width: column.width
            spacing: TarvoSpacing.sm
            HeroRatingStandIn { id: chip; visible: caption.realRating; rating: caption.item.rating || ""; large: false }
            StyledText {
                width: column.width - (chip.visible ? chip.width + 8 : 0)
                horizontalAlignment: Text.AlignLeft // mirrored with the layout
                text: caption.item.metaLine || ""
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                font.letterSpacing: Strings.letterSpacing(1.2, Strings.revision)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Item { width: 1; height: caption.gap; visible: description.visible }
        StyledText {
            id: description
            visible: (caption.item.description || "").trim() !== ""
            width: column.width
            horizontalAlignment: Text.AlignLeft // mirrored with the layout
            text: (caption.item.description || "").trim()
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textSecondary
            lineHeight: TarvoType.bodySmall.pixelSize * 1.3
            wrapMode: Text.WordWrap
            maximumLineCount: caption.landscape ? 4 : 6
            elide: Text.ElideRight
        }
        Item { width: 1; height: caption.landscape ? 12 : 16 }
        Item {
            width: column.width
            height: buttons.height * buttons.scale
            Row {
                id: buttons
                anchors.left: parent.left
                transformOrigin: caption.mirrored ? Item.Right : Item.Left
                // Shrinks to the room, never grows.
                scale: Math.min(1, column.width / Math.max(1, implicitWidth))
                spacing: caption.landscape || caption.hasActions ? 8 : 12
                Repeater {
                    model: caption.hasActions ? caption.item.actions : []
                    HeroButton {
                        required property var modelData
                        required property int index
                        icon: modelData.icon || ""
                        label: modelData.label || ""
                        primary: !!modelData.primary
                        action: caption.actionFor("action", !!modelData.pressable, index)
                        compact: true
                    }
                }
                HeroButton {
                    visible: !caption.hasActions
                    icon: "play_arrow"
                    label: caption.item.watchLabel || Strings.tr("watch_now", Strings.revision)
                    primary: true
                    action: caption.actionFor("watch", !!caption.item.watchable)
                    compact: caption.landscape
                }
                HeroButton {
                    visible: !caption.hasActions && !!caption.item.moreInfo
                    icon: "info"
                    label: Strings.tr("more_info", Strings.revision)
                    action: caption.actionFor("moreInfo", true)
                    compact: caption.landscape
                }
                HeroButton {
                    visible: !caption.hasActions && caption.landscape && !!caption.item.myList
                    icon: "add"
                    label: Strings.tr("my_list", Strings.revision)
                    action: caption.actionFor("myList", true)
                    compact: true
                }
            }
        }
    }
}
