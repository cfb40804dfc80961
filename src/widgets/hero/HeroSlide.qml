import QtQuick
import TarvoTV

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

// One slide of the hero carousel: its background, scrims and poster, and on narrow windows its
// own caption and buttons (wide windows draw those in HeroOverlay).
Item {
    id: slide

    // The slide's row, read by role name: title, id, backdropUrl, posterUrl, background (a
    // Component), assetBackground, gradient (colours), icon, badge, badgeColor, secondBadge,
    // rating, tagline, keepTaglineCase, subtitle, metaLine, description, progress (0..1, none for
    // no bar), progressLabel, watchLabel, holdsAutoplay; which standard buttons it offers:
    // watchable, moreInfo, myList (bools); and `actions`, a list of {icon, label, primary,
    // pressable} that replaces the standard buttons when given; previewing (a live slide whose
    // inline preview, `livePreview`, plays behind it).
    property var item: ({})
    property LivePreviewPlayer livePreview: null
    // function(what, action): a button or tap of the slide (see HeroCarousel.trigger).
    property var trigger: null
    property bool wide: false
    property bool focused: false
    property bool landscape: false
    property bool current: false

    readonly property color accentColor: item.gradient && item.gradient.length > 0 ? item.gradient[0] : TarvoColors.accent
    readonly property bool hasGradient: !!item.gradient && item.gradient.length > 0
    // Right to left (inherited from the page): the texts start at the right, so the side scrim is
    // darkest there and the feature art's glow and icon move to the other side. The poster follows
    // its anchor by itself.
    readonly property bool mirrored: LayoutMirroring.enabled

    Rectangle {
        id: frame
        objectName: "heroSlideFrame"
        x: 4
        width: slide.width - 8
        height: slide.height
        radius: TarvoRadii.card
        clip: true
        color: TarvoColors.bgSecondary
        border.width: 0

        // Background, the first that applies: a live view, the live preview, a packaged picture,
        // the backdrop, or the feature art of a slide without pictures.
        Loader {
            id: background
            anchors.fill: parent
            sourceComponent: slide.item.background ? slide.item.background
                           : slide.item.previewing ? liveArt
                           : slide.item.assetBackground ? assetArt
                           : !slide.hasGradient ? backdropArt
                           : featureArt
        }

        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (typeof slide.trigger !== "function") return
                if (slide.item.moreInfo) slide.trigger("moreInfo")
                else if (slide.item.watchable) slide.trigger("watch")
            }
        }

        Rectangle {
            id: sideScrim
            objectName: "heroSideScrim"
            anchors.fill: parent
            readonly property color darkest: TarvoColors.withAlpha(TarvoColors.heroScrim, 0xF2 / 255)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: slide.mirrored ? "transparent" : sideScrim.darkest }
                GradientStop { position: slide.mirrored ? 0.45 : 0.55; color: TarvoColors.withAlpha(TarvoColors.heroScrim, 0x99 / 255) }
                GradientStop { position: 1; color: slide.mirrored ? sideScrim.darkest : "transparent" }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.45; color: "transparent" }
                GradientStop { position: 1; color: TarvoColors.withAlpha(TarvoColors.heroScrim, 0xCC / 255) }
            }
        }

        Item {
            objectName: "heroPoster"
            visible: slide.wide && !!slide.item.posterUrl
            anchors.right: parent.right
            anchors.rightMargin: 48
            y: 28
            height: parent.height - 56
            width: height * 2 / 3
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: -8
                radius: 12
                color: TarvoColors.shadow
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                clip: true
                color: TarvoColors.bgSecondary
                Artwork {
                    anchors.fill: parent
                    url: slide.wide && slide.item.posterUrl ? slide.item.posterUrl : ""
                    icon: "movie"
                    decodeWidth: HeroRules.posterDecodeWidth()
                    keepFullWidth: true
                }
            }
        }

        Rectangle {
            objectName: "heroVeil"
            anchors.fill: parent
            visible: slide.landscape && !slide.current
            color: TarvoColors.slideVeil
        }

        Loader {
            anchors.fill: parent
            active: !slide.wide && (!slide.landscape || slide.current)
            sourceComponent: HeroCaption {
                // qmllint disable unqualified
                item: slide.item
                trigger: slide.trigger
                landscape: slide.landscape
                accentColor: slide.accentColor
                // qmllint enable unqualified
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: TarvoRadii.card
            color: "transparent"
            border.width: 1.5
            border.color: slide.focused ? "white" : "transparent"
            Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }

    Component {
        id: liveArt
        LiveHeroBackground {
            player: slide.livePreview // qmllint disable unqualified
            colours: slide.item.gradient || [] // qmllint disable unqualified
        }
    }

    Component {
        id: assetArt
        Item {
            Rectangle {
                anchors.fill: parent
                visible: FullscreenPlayer.hidesImages
                gradient: Gradient {
                    GradientStop { position: 0; color: TarvoColors.bgSecondary }
                    GradientStop { position: 1; color: TarvoColors.bgTertiary }
                }
            }
            Image {
                id: asset
                anchors.fill: parent
                visible: !FullscreenPlayer.hidesImages
                source: FullscreenPlayer.hidesImages ? "" : slide.item.assetBackground // qmllint disable unqualified
                sourceSize.width: HeroRules.assetDecodeWidth()
                fillMode: Image.PreserveAspectCrop
                verticalAlignment: Image.AlignTop
                asynchronous: true
            }
        }
    }

    Component {
        id: backdropArt
        Artwork {
            // qmllint disable unqualified
            url: slide.item.backdropUrl || ""
            icon: "movie"
            alignment: slide.wide ? Qt.point(0, -0.35) : Qt.point(0, 0)
            decodeWidth: HeroRules.backdropDecodeWidth(slide.wide)
            // qmllint enable unqualified
            keepFullWidth: true
            brandFallback: false
        }
    }

    Component {
        id: featureArt
        Item {
            Canvas {
                id: glow
                anchors.fill: parent
                // qmllint disable unqualified
                property var colours: slide.item.gradient || []
                property color tone: slide.accentColor
                property bool mirrored: slide.mirrored
                // qmllint enable unqualified
                onColoursChanged: requestPaint()
                onToneChanged: requestPaint()
                onMirroredChanged: requestPaint()
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const n = colours.length
                    if (n > 0) {
                        const lin = ctx.createLinearGradient(0, 0, width, height)
                        for (let i = 0; i < n; ++i) lin.addColorStop(n === 1 ? 0 : i / (n - 1), colours[i])
                        ctx.fillStyle = lin
                        ctx.fillRect(0, 0, width, height)
                    }
                    const cx = width * ((mirrored ? -0.85 : 0.85) + 1) / 2, cy = 0
                    const r = Math.min(width, height) * 1.15
                    const g = ctx.createRadialGradient(cx, cy, 0, cx, cy, r)
                    g.addColorStop(0, Qt.rgba(tone.r, tone.g, tone.b, 0.55))
                    g.addColorStop(1, Qt.rgba(tone.r, tone.g, tone.b, 0))
                    ctx.fillStyle = g
                    ctx.fillRect(0, 0, width, height)
                }
            }
            KitGlyph {
                // qmllint disable unqualified
                visible: !!slide.item.icon
                name: slide.item.icon || ""
                size: 260
                color: Qt.rgba(1, 1, 1, 0.18)
                x: (parent.width - width) * ((slide.mirrored ? -0.92 : 0.92) + 1) / 2
                // qmllint enable unqualified
                y: (parent.height - height) * (0.12 + 1) / 2
            }
        }
    }
}
