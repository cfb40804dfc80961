pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Live

// The card under the playlist switcher: one row per playlist (pick, edit), then "add playlist"
// and "add guide". It closes with a playlist id, "__add_playlist__", "__add_epg__" or "".
Popup {
    id: picker
    required property LiveScreenState screenState
    property string result: ""
    property real maxHeight: 400
    signal finished(string result)
    signal editRequested(string playlistId)

    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    height: Math.min(list.implicitHeight, maxHeight)
    background: Rectangle { color: TarvoColors.bgSecondary; radius: TarvoRadii.card; clip: true }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
    // The active playlist's row; the picker opens with focus on it.
    property Item currentPick: null
    onAboutToShow: result = ""
    onOpened: Later.call(function() { if (picker.currentPick) FocusKit.moveFocus(picker.currentPick) })
    onClosed: finished(result)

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
            width: picker.width
            topPadding: TarvoSpacing.sm
            bottomPadding: TarvoSpacing.sm
            Repeater {
                model: picker.opened ? picker.screenState.playlists : null
                Item {
                    id: row
                    required property string playlistId
                    required property string name
                    required property string type
                    required property bool current
                    objectName: "pickerRow_" + playlistId
                    width: list.width
                    height: 52
                    TarvoFocusable {
                        id: pick
                        objectName: "pickerPick_" + row.playlistId
                        anchors.left: parent.left
                        anchors.right: edit.left
                        height: parent.height
                        autofocus: row.current
                        Component.onCompleted: if (row.current) picker.currentPick = pick
                        onSelect: picker.choose(row.current ? "" : row.playlistId)
                        Rectangle {
                            anchors.fill: parent
                            radius: TarvoRadii.card
                            color: pick.focused || pick.hovered ? TarvoColors.bgTertiary : "transparent"
                            LivePlaylistDot {
                                id: dot
                                anchors.left: parent.left
                                anchors.leftMargin: TarvoSpacing.md
                                anchors.verticalCenter: parent.verticalCenter
                                playlistId: row.playlistId
                                selected: row.current
                            }
                            Column {
                                anchors.left: dot.right
                                anchors.leftMargin: TarvoSpacing.sm
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                StyledText {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    textStyle: TarvoType.bodyMedium
                                    font.weight: row.current ? Font.Bold : Font.Medium
                                    color: "white"
                                    text: row.name
                                }
                                StyledText {
                                    textStyle: TarvoType.labelSmall
                                    color: TarvoColors.textTertiary
                                    text: row.type.toUpperCase()
                                }
                            }
                        }
                    }
                    TarvoFocusable {
                        id: edit
                        objectName: "pickerEdit_" + row.playlistId
                        anchors.right: parent.right
                        width: 44
                        height: parent.height
                        onSelect: picker.editRequested(row.playlistId)
                        TarvoIcon {
                            anchors.centerIn: parent
                            name: "edit"
                            size: 20
                            color: TarvoColors.textSecondary
                        }
                    }
                }
            }
            Rectangle { width: list.width; height: 1; color: TarvoColors.menuDivider }
            LivePickerActionRow {
                objectName: "pickerAddPlaylist"
                width: list.width
                iconName: "add"
                label: Strings.tr("add_playlist", Strings.revision)
                onSelect: picker.choose("__add_playlist__")
            }
            LivePickerActionRow {
                objectName: "pickerAddEpg"
                width: list.width
                iconName: "event_note"
                label: Strings.tr("add_epg", Strings.revision)
                onSelect: picker.choose("__add_epg__")
            }
        }
    }
}
