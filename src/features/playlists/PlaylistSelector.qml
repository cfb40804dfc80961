pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Playlists

// The chip with which a screen picks its playlist. Switching (scoped false) makes the choice
// the app's active playlist; scoping sets the screen's scope cell ("search" or "vod"). The
// pop-up also edits a playlist in the edit dialog (editRequested tells the screen) and
// adds a new one through the page its caller gives (addPlaylistPage).
Item {
    id: root
    property string scopeName: "search"
    property bool compact: false
    property bool showAll: false
    property bool scoped: false
    // The search screen keeps its chip at most 240 px wide: the label gives way.
    property real maxLabelWidth: 100000
    // The page "Add playlist" pushes (with showAppBar set; its done and back signals leave it).
    // The kit knows no screen of a feature: without a page the pop-up offers no adding.
    property Component addPlaylistPage: null
    readonly property alias chip: chip
    readonly property alias state: selector
    readonly property alias popup: popup

    // After a choice has been applied.
    signal changed()
    signal editRequested(string playlistId)

    implicitWidth: chip.implicitWidth
    implicitHeight: chip.implicitHeight

    PlaylistSelectorState {
        id: selector
        scopeName: root.scopeName
        scoped: root.scoped
        onApplied: root.changed()
    }

    TarvoFocusable {
        id: chip
        objectName: "playlistChip"
        borderRadius: TarvoRadii.pill
        glow: false
        showRing: true
        onSelect: root.open()

        Rectangle {
            implicitWidth: chipRow.implicitWidth + 2 * hPad
            implicitHeight: chipRow.implicitHeight + 2 * vPad
            readonly property real hPad: root.compact ? 12 : 16
            readonly property real vPad: root.compact ? 7 : 11
            radius: TarvoRadii.pill
            color: TarvoColors.bgSecondary

            Row {
                id: chipRow
                x: parent.hPad
                anchors.verticalCenter: parent.verticalCenter
                spacing: TarvoSpacing.sm
                Item {
                    width: selector.allMode ? allIcon.width : chipMark.width
                    height: Math.max(allIcon.height, chipMark.height)
                    anchors.verticalCenter: parent.verticalCenter
                    TarvoIcon {
                        id: allIcon
                        visible: selector.allMode
                        name: "all_inclusive"
                        size: root.compact ? 15 : 17
                        color: TarvoColors.accent
                    }
                    PlaylistMark {
                        id: chipMark
                        visible: !selector.allMode
                        playlistId: selector.shownId
                        size: root.compact ? 11 : 13
                    }
                }
                StyledText {
                    objectName: "chipLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: root.compact ? TarvoType.bodySmall : TarvoType.titleMedium
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    width: Math.min(implicitWidth, root.maxLabelWidth)
                    text: selector.allMode ? Strings.tr("all_playlists", Strings.revision)
                          : selector.shownName !== "" ? selector.shownName : Strings.tr("playlists", Strings.revision)
                }
                TarvoIcon {
                    id: expand
                    anchors.verticalCenter: parent.verticalCenter
                    name: "expand_more"
                    size: root.compact ? 18 : 22
                    color: TarvoColors.textSecondary
                }
            }
        }
    }

    // Closes the pop-up and opens the edit dialog for the playlist.
    function edit(playlistId) {
        popup.close()
        root.editRequested(playlistId)
        editDialog.openFor(playlistId)
    }

    PlaylistEditDialog {
        id: editDialog
        objectName: "playlistEditDialog"
        onDone: chip.forceActiveFocus()
    }

    function open() {
        const overlay = Overlay.overlay
        const screen = Qt.size(overlay ? overlay.width : root.width, overlay ? overlay.height : root.height)
        let anchor
        if (overlay && chip.width > 0 && chip.height > 0) {
            const p = chip.mapToItem(overlay, 0, 0)
            anchor = Qt.rect(p.x, p.y, chip.width, chip.height)
        } else {
            anchor = Qt.rect(16, 120, 0.25 * screen.width, 0)
        }
        const g = selector.popupGeometry(anchor, screen)
        popup.x = g.x
        popup.y = g.y
        popup.width = g.width
        popup.maxHeight = g.height
        popup.result = ""
        popup.open()
    }

    function finish(value) {
        if (value === "__add_playlist__") {
            const nav = chip.RootNavigator.navigator
            if (!nav || !root.addPlaylistPage) return
            const page = nav.push(root.addPlaylistPage, { showAppBar: true })
            if (!page) return
            page.done.connect(function() { nav.pop() })
            // The title bar's back arrow leaves the page the way the back keys do.
            page.back.connect(function() { nav.maybePop() })
            // The choice counts once the page has gone (and only while the chip is still here).
            const pushedDepth = nav.depth
            const watcher = function() {
                if (nav.depth >= pushedDepth) return
                nav.depthChanged.disconnect(watcher)
                root.changed()
            }
            nav.depthChanged.connect(watcher)
            return
        }
        selector.apply(value)
    }

    Popup {
        id: popup
        objectName: "playlistPopup"
        parent: Overlay.overlay
        property real maxHeight: 400
        property string result: ""
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        height: Math.min(list.implicitHeight, maxHeight)
        background: Rectangle { color: TarvoColors.bgSecondary; radius: TarvoRadii.card }
        onClosed: {
            const value = result
            result = ""
            if (value !== "") root.finish(value)
        }

        function choose(value) {
            result = value
            close()
        }

        contentItem: Flickable { // qmllint disable deferred-property-id
            clip: true
            contentHeight: list.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: list
                width: popup.width
                topPadding: TarvoSpacing.sm
                bottomPadding: TarvoSpacing.sm
                PlaylistActionRow {
                    objectName: "allPlaylistsRow"
                    visible: root.showAll
                    width: parent.width
                    iconName: "all_inclusive"
                    label: Strings.tr("all_playlists", Strings.revision)
                    selected: selector.currentValue === "__all__"
                    onSelect: popup.choose("__all__")
                }
                Repeater {
                    model: popup.opened ? selector.rows : null
                    Row {
                        id: playlistRow
                        required property string playlistId
                        required property string name
                        required property bool current
                        required property int index
                        objectName: "playlistRow_" + index
                        width: list.width
                        PlaylistActionRow {
                            objectName: "playlistRowMain_" + playlistRow.index
                            width: parent.width - edit.width
                            useMark: true
                            markId: playlistRow.playlistId
                            label: playlistRow.name
                            selected: playlistRow.current
                            onSelect: popup.choose(selector.resultFor(playlistRow.playlistId))
                        }
                        TarvoFocusable {
                            id: edit
                            objectName: "playlistEdit_" + playlistRow.index
                            glow: false
                            showRing: true
                            onSelect: root.edit(playlistRow.playlistId)
                            Item {
                                implicitWidth: 18 + 24
                                implicitHeight: 18 + 24
                                TarvoIcon { anchors.centerIn: parent; name: "edit"; size: 18; color: TarvoColors.textSecondary }
                            }
                        }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: TarvoColors.menuDivider }
                PlaylistActionRow {
                    objectName: "addPlaylistRow"
                    visible: root.addPlaylistPage !== null
                    width: parent.width
                    iconName: "add"
                    label: Strings.tr("add_playlist", Strings.revision)
                    selected: false
                    onSelect: popup.choose("__add_playlist__")
                }
            }
        }
    }
}
