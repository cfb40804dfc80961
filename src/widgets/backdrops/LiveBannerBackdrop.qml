import QtQuick
import TarvoTV

// The background of a live channel's slide: the category's artwork (cross-fading when the
// category changes), washes that keep the texts readable, and the channel's logo panel.
// While a full-screen player is up on a small-memory device the artwork stands down.
Item {
    id: root
    // One of: general, sport, news, moviesDrama, kidsFamily, documentaryNature,
    // musicEntertainment, lifestyleFoodTravel.
    property string category: "general"
    property string channelName: ""
    property string logoUrl: ""
    property string canonicalLogoUrl: ""
    property bool canonicalLogoDark: false

    readonly property var assets: ({
        general: "assets/live/live_general.webp",
        sport: "assets/live/live_sport.webp",
        news: "assets/live/live_news.webp",
        moviesDrama: "assets/live/live_movies_drama.webp",
        kidsFamily: "assets/live/live_kids_family.webp",
        documentaryNature: "assets/live/live_documentary_nature.webp",
        musicEntertainment: "assets/live/live_music_entertainment.webp",
        lifestyleFoodTravel: "assets/live/live_lifestyle_food_travel.webp"
    })
    // What layer 1 shows: "stood-down" or the category's asset path.
    readonly property string artworkKey: FullscreenPlayer.hidesImages ? "stood-down"
                                         : (assets[category] || assets.general)
    clip: true

    // Two slots so the old artwork can fade out under the new one (320 ms).
    property int front: 0
    property bool ready: false
    onArtworkKeyChanged: {
        if (!ready) return
        front = 1 - front
        const slot = front === 0 ? slotA : slotB
        slot.key = artworkKey
    }
    Component.onCompleted: { slotA.key = artworkKey; ready = true }

    // Hue of the drawn stand-in, per asset.
    function hueOf(key) {
        const order = ["general", "sport", "news", "moviesDrama", "kidsFamily", "documentaryNature",
                       "musicEntertainment", "lifestyleFoodTravel"]
        const hues = [0.60, 0.33, 0.0, 0.78, 0.12, 0.42, 0.88, 0.07]
        for (let i = 0; i < order.length; ++i) if (assets[order[i]] === key) return hues[i]
        return 0.60
    }

    component ArtSlot: Item {
        id: slot
        property string key: ""
        property real hue: 0.6
        property bool shown: false
        anchors.fill: parent
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 320 } }
        Image {
            id: art
            anchors.fill: parent
            visible: status === Image.Ready
            source: parent.key !== "" && parent.key !== "stood-down" ? "qrc:/" + parent.key : ""
            sourceSize.width: 960
            fillMode: Image.PreserveAspectCrop
            horizontalAlignment: Image.AlignRight
            verticalAlignment: Image.AlignVCenter
            asynchronous: true
        }
        // The artwork is not shipped: a drawn sky of the category's own hue stands in.
        Rectangle {
            anchors.fill: parent
            visible: slot.key !== "" && slot.key !== "stood-down" && art.status !== Image.Ready
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: TarvoColors.bannerBase }
                GradientStop { position: 1.0; color: Qt.hsla(slot.hue, 0.55, 0.32, 1) }
            }
        }
    }
    ArtSlot { id: slotA; objectName: "artSlotA"; shown: root.front === 0; hue: root.hueOf(key) }
    ArtSlot { id: slotB; objectName: "artSlotB"; shown: root.front === 1; hue: root.hueOf(key) }

    Rectangle { anchors.fill: parent; color: TarvoColors.withAlpha(TarvoColors.bannerBase, 0x26 / 255) }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: TarvoColors.withAlpha(TarvoColors.bannerFade, 0xD9 / 255) }
            GradientStop { position: 0.45; color: TarvoColors.withAlpha(TarvoColors.bannerFade, 0x73 / 255) }
            GradientStop { position: 1.0; color: TarvoColors.withAlpha(TarvoColors.bannerFade, 0) }
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: TarvoColors.withAlpha(TarvoColors.bannerFloor, 0) }
            GradientStop { position: 1.0; color: TarvoColors.withAlpha(TarvoColors.bannerFloor, 0xCC / 255) }
        }
    }

    ChannelLogoTile {
        objectName: "bannerLogo"
        width: 196
        height: 110
        // Alignment (1.0, −0.52): the right edge less 48 px; 24 % of the free height down.
        x: root.width - 48 - width
        y: (root.height - height) * 0.24
        name: root.channelName
        logoUrl: root.logoUrl
        canonicalUrl: root.canonicalLogoUrl
        darkLogo: root.canonicalLogoUrl !== "" && root.canonicalLogoDark
    }
}
