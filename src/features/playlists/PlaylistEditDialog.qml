pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Playlists

// Renames a playlist and chooses its colour and optional icon. openFor(id) shows it; `done` is
// sent once it closed and any saving ended. Cancel (or Escape) discards the choices.
Popup {
    id: dialog

    readonly property alias controller: ctl
    signal done()

    function openFor(playlistId) {
        ctl.playlistId = ""
        ctl.playlistId = playlistId
        open()
    }

    PlaylistEditController {
        id: ctl
        onFinished: dialog.done()
    }

    property bool saveStarted: false
    onOpened: saveStarted = false
    onClosed: if (!saveStarted) done()

    function saveAndClose() {
        saveStarted = ctl.save()
        close()
    }

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    padding: 24
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: TarvoColors.bgSecondary; radius: TarvoRadii.card }

    // The screen the dialog is shown over.
    readonly property real screenWidth: Overlay.overlay ? Overlay.overlay.width : 560

    contentItem: DpadRescue { // qmllint disable deferred-property-id
        focus: true
        // A pop-up lives in the window's overlay, outside the mirrored page: mirror it here.
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft // qmllint disable type
        LayoutMirroring.childrenInherit: true
        implicitWidth: content.width
        implicitHeight: content.height
        Column {
            id: content
            width: Math.max(280, Math.min(560, dialog.screenWidth * 0.8))
            spacing: 0

            StyledText {
                width: parent.width
                textStyle: TarvoType.displaySmall
                color: "white"
                text: Strings.tr("rename", Strings.revision)
            }
            Item { width: 1; height: 16 }
            TvTextField {
                id: nameField
                objectName: "playlistNameField"
                width: parent.width
                controller: ctl.name
                label: Strings.tr("playlist_name", Strings.revision)
                maxLength: ctl.maxNameLength
                autofocus: true
                KeyNavigation.down: swatches.itemAt(ctl.chosenColour)
            }
            Item { width: 1; height: 12 }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    id: swatches
                    model: ctl.colours
                    TarvoFocusable {
                        id: swatch
                        required property color modelData
                        required property int index
                        objectName: "colourSwatch_" + index
                        borderRadius: 15
                        glow: false
                        onSelect: ctl.chosenColour = index
                        Rectangle {
                            implicitWidth: 30
                            implicitHeight: 30
                            radius: 15
                            color: swatch.modelData
                            border.width: ctl.chosenColour === swatch.index ? 3 : 0
                            border.color: "white"
                        }
                    }
                }
            }
            Item { width: 1; height: 12 }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                text: Strings.tr("playlist_icon_optional", Strings.revision)
            }
            Item { width: 1; height: 8 }
            ListView {
                id: strip
                objectName: "iconStrip"
                width: parent.width
                height: 46
                orientation: ListView.Horizontal
                clip: true
                reuseItems: true
                cacheBuffer: 200
                // Entry 0 is the dash (no icon); entry i + 1 is icon i.
                model: ctl.icons.length + 1
                delegate: Item {
                    id: entry
                    required property int index
                    readonly property int iconIndex: index - 1
                    width: 34 + 8
                    height: 46
                    TarvoFocusable {
                        objectName: "iconEntry_" + entry.index
                        anchors.verticalCenter: parent.verticalCenter
                        borderRadius: 4
                        glow: false
                        onSelect: ctl.chosenIcon = entry.iconIndex
                        onFocusedChanged: if (focused) strip.positionViewAtIndex(entry.index, ListView.Contain)
                        Rectangle {
                            implicitWidth: 34
                            implicitHeight: 34
                            radius: 4
                            color: "transparent"
                            border.width: 2
                            border.color: ctl.chosenIcon === entry.iconIndex ? "white" : TarvoColors.bgTertiary
                            StyledText {
                                visible: entry.iconIndex < 0
                                anchors.centerIn: parent
                                textStyle: TarvoType.bodyLarge
                                color: "white"
                                text: "—"
                            }
                            TarvoIcon {
                                visible: entry.iconIndex >= 0
                                anchors.centerIn: parent
                                size: 18
                                color: ctl.chosenTone
                                name: entry.iconIndex >= 0 ? ctl.icons[entry.iconIndex] : ""
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
            Row {
                anchors.right: parent.right
                spacing: TarvoSpacing.sm
                TarvoDialogButton {
                    objectName: "playlistEditCancel"
                    label: Strings.tr("cancel", Strings.revision)
                    onPressed: dialog.close()
                }
                TarvoDialogButton {
                    objectName: "playlistEditSave"
                    label: Strings.tr("save", Strings.revision)
                    onPressed: dialog.saveAndClose()
                }
            }
        }
    }
}
