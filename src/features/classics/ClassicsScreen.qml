pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Classics

// Classic films and documentaries: the shelves on the left (focus on one shows it), its films as
// a grid of 4:3 cards. Right from the rail enters the grid; Left from its first column, or Back,
// returns to the rail.
Rectangle {
    id: page
    objectName: "classicsScreen"

    required property ClassicsState classics
    property bool inGrid: false
    property int lastCard: 0

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: "Documentaries" }
    function seatRail() {
        page.inGrid = false
        const tile = rail.itemAtIndex(page.classics.selected)
        if (tile) tile.forceActiveFocus()
        else back.forceActiveFocus()
    }
    function enterGrid() {
        if (grid.count === 0) return
        page.inGrid = true
        Later.call(() => { const card = grid.itemAtIndex(0); if (card) card.forceActiveFocus() })
    }
    RootNavigator.popGuard: function() {
        if (!page.inGrid) return true
        page.seatRail()
        return false
    }
    Connections {
        target: page.classics
        function onChanged() {
            page.followShelf()
            if (!page.inGrid && !rail.activeFocus) Later.call(page.seatRail)
        }
    }
    // Where each shelf's grid was scrolled to, by "classics-" + its id, for this page's life.
    property var gridOffsets: ({})
    property string shownShelf: ""
    function followShelf() {
        if (page.classics.shelfId === page.shownShelf) return
        if (page.shownShelf !== "") page.gridOffsets["classics-" + page.shownShelf] = grid.contentY
        page.shownShelf = page.classics.shelfId
        const saved = page.gridOffsets["classics-" + page.shownShelf]
        Later.call(() => { grid.contentY = saved !== undefined ? saved : grid.originY })
    }
    readonly property real creditSpace: credit.visible ? credit.implicitHeight + 24 : 16
    Timer { interval: 0; running: true; onTriggered: page.seatRail() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.seatRail()

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { id: back; objectName: "classicsBack" }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("classics_documentaries", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }

        StyledText {
            objectName: "classicsEmpty"
            visible: page.classics.status === "empty"
            anchors.centerIn: parent
            text: Strings.tr("nothing_to_show_now", Strings.revision)
            textStyle: TarvoType.bodyLarge
            color: TarvoColors.textTertiary
        }
        Rectangle {
            visible: page.classics.status === "loading"
            anchors.centerIn: parent
            width: 36; height: 36; radius: 18
            color: "transparent"
            border.width: 3
            border.color: TarvoColors.accent
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: page.classics.status === "loading" }
        }

        ListView {
            id: rail
            objectName: "classicsRail"
            visible: page.classics.status === "ready"
            anchors.top: bar.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: page.creditSpace
            width: 210
            spacing: 8
            clip: true
            model: page.classics.shelves
            // The shelves come after the page: the first one takes the focus once it exists.
            onCountChanged: if (!page.inGrid && count > 0 && !rail.activeFocus) Later.call(page.seatRail)
            Keys.onRightPressed: (event) => { page.enterGrid(); event.accepted = true }
            delegate: TarvoFocusable {
                id: shelf
                required property int index
                required property string name
                required property string countText
                required property bool selected
                objectName: "classicsShelf_" + index
                width: rail.width
                height: 72
                showRing: false
                borderRadius: 8
                onSelect: page.classics.selectShelf(index)
                onFocusChange: (on) => { if (on) page.classics.selectShelf(index) }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: shelf.selected ? Qt.rgba(TarvoColors.ratingStar.r, TarvoColors.ratingStar.g, TarvoColors.ratingStar.b, 0.12) : TarvoColors.bgSecondary
                    border.width: shelf.focused ? 3 : 1
                    border.color: shelf.focused ? TarvoColors.ratingStar : (shelf.selected ? Qt.rgba(TarvoColors.ratingStar.r, TarvoColors.ratingStar.g, TarvoColors.ratingStar.b, 0.55) : TarvoColors.bgTertiary)
                    Behavior on color { ColorAnimation { duration: 120 } }
                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText { width: parent.width; text: shelf.name; font.bold: true; color: "white"; elide: Text.ElideRight; textStyle: TarvoType.bodyLarge }
                        StyledText { text: shelf.countText; color: TarvoColors.textSecondary; textStyle: TarvoType.bodySmall }
                    }
                }
            }
        }

        GridView {
            id: grid
            objectName: "classicsGrid"
            readonly property int columns: page.classics.columnsFor(width)
            visible: page.classics.status === "ready"
            anchors.top: rail.top
            anchors.left: rail.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: page.creditSpace
            cellWidth: (width + 12) / columns
            cellHeight: (cellWidth - 12) * 3 / 4 + 12
            bottomMargin: 24
            clip: true
            model: page.classics.films
            Keys.onLeftPressed: (event) => {
                if (page.lastCard % grid.columns === 0) { page.seatRail(); event.accepted = true }
                else event.accepted = false
            }
            delegate: TarvoFocusable {
                id: card
                required property int index
                required property string title
                required property string year
                required property string thumb
                objectName: "classicsCard_" + index
                width: grid.cellWidth - 12
                height: grid.cellHeight - 12
                borderRadius: 8
                onFocusChange: (on) => { if (on) { page.lastCard = index; page.inGrid = true } }
                onSelect: page.classics.play(index)
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    clip: true
                    color: TarvoColors.bgSecondary
                    Artwork { anchors.fill: parent; url: card.thumb; icon: "movie"; decodeWidth: 360 }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 72
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
                        }
                    }
                    Column {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        StyledText { width: parent.width; text: card.title; color: "white"; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight; textStyle: TarvoType.bodyMedium }
                        StyledText { visible: card.year !== ""; text: card.year; color: Qt.rgba(1, 1, 1, 0.7); textStyle: TarvoType.bodySmall }
                    }
                }
            }
        }

        StyledText {
            id: credit
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            visible: page.classics.status === "ready" && page.classics.credit !== ""
            text: page.classics.credit
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            elide: Text.ElideRight
        }
    }
}
