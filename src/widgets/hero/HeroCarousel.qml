import QtQuick
import TarvoTV

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

// The billboard at the top of the home page: a pager of slides that advances by itself every
// 18 s. On a wide window the billboard is one focusable ("heroBillboard"): Left and Right page,
// select runs the slide's main action, Down goes to the overlay's first button, Up calls
// `upAction`. The mechanics (autoplay, paging limits, keeping the slide) are HeroCarouselState's.
//
// The slides are the rows of `model` (any list model, in practice a RowListModel). A slide, its
// caption and the overlay read the row's roles by name through the view's object for the row
// (see HeroSlide for the names; a role the model lacks reads as undefined), so a changed row
// updates its slide in place and rows inserted or removed keep the other slides. The slide's
// buttons do not run code of the row: they emit `watchRequested`, `moreInfoRequested`,
// `myListRequested` or `actionRequested` with the slide's row.
FocusScope {
    id: carousel

    property QtObject model: null
    // function(): Up on the billboard; the caller moves focus above.
    property var upAction: null
    // The carousel's page is under another page: automatic advance skips its ticks.
    property bool covered: false
    // The inline player behind the slide whose row says "previewing" (a live slide), or null.
    property LivePreviewPlayer livePreview: null

    readonly property bool wide: HeroRules.shapeFor(Window.width, Window.height) === "wide"
    readonly property bool landscape: HeroRules.shapeFor(Window.width, Window.height) === "landscape"
    readonly property int count: mech.count
    readonly property int currentIndex: mech.currentIndex
    readonly property alias carouselState: mech
    readonly property real inset: wide && width >= 820 ? 16 : 0
    readonly property bool billboardFocused: billboard.activeFocus

    implicitHeight: 480

    signal watchRequested(int index)
    signal moreInfoRequested(int index)
    signal myListRequested(int index)
    // A button of the slide's own `actions` list: `action` is its place in that list.
    signal actionRequested(int index, int action)

    // What a slide's button or tap asks for: "watch", "moreInfo", "myList" or "action".
    function trigger(index, what, action) {
        switch (what) {
        case "watch": watchRequested(index); break
        case "moreInfo": moreInfoRequested(index); break
        case "myList": myListRequested(index); break
        case "action": actionRequested(index, action); break
        }
    }

    HeroCarouselState {
        id: mech
        model: carousel.model // qmllint disable type
        paused: carousel.wide && carousel.activeFocus
        covered: carousel.covered
        onPageRequested: (index, durationMs) => {
            pager.highlightMoveDuration = durationMs
            pager.currentIndex = index
        }
        onWatchRequested: (index) => { if (valueAt(index, "watchable")) carousel.watchRequested(index) }
        onUpRequested: if (typeof carousel.upAction === "function") carousel.upAction() // qmllint disable type
    }

    Item {
        id: stage
        width: carousel.width
        height: carousel.wide ? carousel.height : carousel.height + (mech.showsDots ? 12 + 6 : 0)
        visible: carousel.count > 0

        Item {
            id: billboard
            objectName: "heroBillboard"
            x: carousel.inset
            width: carousel.width - 2 * carousel.inset
            height: carousel.height
            activeFocusOnTab: carousel.wide && carousel.count > 0
            focus: carousel.wide
            clip: true

            onActiveFocusChanged: if (activeFocus) HeroRules.scrollPageToTop(carousel)

            Keys.onPressed: (event) => {
                if (!carousel.wide || !billboard.activeFocus) return
                if (event.key === Qt.Key_Down) {
                    event.accepted = overlayLoader.item ? FocusKit.moveFocus(overlayLoader.item.watchNow) : false
                    return
                }
                event.accepted = mech.handleBillboardKey(event.key, event.isAutoRepeat)
            }

            PathView {
                id: pager
                objectName: "heroPager"
                anchors.fill: parent
                model: carousel.model
                readonly property real pageWidth: width * (carousel.wide ? 1.0 : carousel.landscape ? 0.54 : 0.9)
                interactive: carousel.count > 1
                preferredHighlightBegin: 0.5
                preferredHighlightEnd: 0.5
                highlightRangeMode: PathView.StrictlyEnforceRange
                snapMode: PathView.SnapOneItem
                highlightMoveDuration: 600
                path: Path {
                    startX: pager.width / 2 - pager.pageWidth * Math.max(1, carousel.count) / 2
                    startY: pager.height / 2
                    PathLine {
                        x: pager.width / 2 + pager.pageWidth * Math.max(1, carousel.count) / 2
                        y: pager.height / 2
                    }
                }
                onCurrentIndexChanged: mech.currentIndex = currentIndex
                onDraggingChanged: dragging ? mech.pointerPressed() : mech.pointerReleased()

                delegate: HeroSlide {
                    required property int index
                    required property var model
                    // qmllint disable unqualified
                    width: pager.pageWidth
                    height: pager.height
                    item: model ?? ({}) // a removed row reads as null while its slide goes
                    livePreview: carousel.livePreview
                    trigger: (what, action) => carousel.trigger(index, what, action)
                    wide: carousel.wide
                    landscape: carousel.landscape
                    current: index === mech.currentIndex
                    focused: carousel.wide && billboard.activeFocus && index === mech.currentIndex
                    // qmllint enable unqualified
                }
            }
        }

        Loader {
            id: overlayLoader
            active: carousel.wide && carousel.count > 0
            x: carousel.inset
            width: carousel.width - 2 * carousel.inset
            height: carousel.height
            sourceComponent: HeroOverlay {
                readonly property var current: mech.currentRow // qmllint disable unqualified
                item: current
                trigger: (what, action) => carousel.trigger(mech.currentIndex, what, action)
                showPoster: !!current.posterUrl
                carouselHeight: carousel.height // qmllint disable unqualified
                upAction: () => billboard.forceActiveFocus()
            }
        }

        HeroChevron {
            visible: carousel.wide && mech.showsDots
            pointsLeft: true
            x: 6
            y: (carousel.height - height) / 2
            tone: Qt.rgba(1, 1, 1, carousel.billboardFocused ? 0.9 : 0.4)
        }
        HeroChevron {
            visible: carousel.wide && mech.showsDots
            pointsLeft: false
            x: carousel.width - width - 6
            y: (carousel.height - height) / 2
            tone: Qt.rgba(1, 1, 1, carousel.billboardFocused ? 0.9 : 0.4)
        }

        HeroDots {
            objectName: "heroDots"
            visible: mech.showsDots
            anchors.horizontalCenter: parent.horizontalCenter
            y: carousel.wide ? carousel.height - 8 - height : carousel.height + 12
            model: carousel.model
            current: mech.currentIndex
        }
    }
}
