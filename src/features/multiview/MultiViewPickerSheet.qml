pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Multiview

// The picker's bottom sheet: the playlists, a playlist's channels (with its group selector and
// search), or its groups. Escape or a tap on the shade closes it without a choice.
Item {
    id: sheet
    required property MultiViewPicker picker
    readonly property string mode: picker.sheet

    visible: mode !== ""
    anchors.fill: parent
    // Told when the sheet went away, so the page can put the focus back on a control.
    signal closed()

    onModeChanged: {
        if (mode === "") {
            closed();
            return;
        }
        list.currentIndex = 0;
        list.forceActiveFocus();
    }

    Keys.onEscapePressed: sheet.picker.dismiss()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.picker.dismiss() }
    }
    Rectangle {
        id: body
        objectName: "multiViewSheet"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 720)
        height: parent.height * (sheet.mode === "playlists" ? 0.5 : 0.8)
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent } // taps inside stay inside

        Column {
            id: top
            x: TarvoSpacing.lg
            y: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            spacing: TarvoSpacing.sm
            StyledText {
                textStyle: TarvoType.titleMedium
                color: "white"
                text: sheet.mode === "playlists" ? Strings.tr("pick_second_channel", Strings.revision)
                    : sheet.mode === "groups" ? Strings.tr("categories", Strings.revision) : sheet.picker.header
            }
            TarvoFocusable {
                id: groupSelector
                visible: sheet.mode === "channels" && sheet.picker.hasGroups
                width: parent.width
                height: visible ? 44 : 0
                onSelect: sheet.picker.showGroups()
                KeyNavigation.down: search
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TarvoSpacing.sm
                    TarvoIcon { name: sheet.picker.groupIcon; size: 20; color: "white" }
                    StyledText {
                        textStyle: TarvoType.bodyLarge
                        color: "white"
                        text: sheet.picker.groupTranslated ? Strings.tr(sheet.picker.groupLabel, Strings.revision) : sheet.picker.groupLabel
                    }
                    TarvoIcon { name: "arrow_drop_down"; size: 20; color: "white" }
                }
            }
            TvSearchField {
                id: search
                visible: sheet.mode === "channels"
                width: parent.width
                hint: Strings.fill(Strings.tr("search_in_playlist", Strings.revision), "%s", sheet.picker.playlistName)
                controller: TextController { id: searchText }
                onChanged: function (text) { sheet.picker.setSearch(text); }
                downHandler: function () { list.forceActiveFocus(); return true; }
            }
            Connections {
                target: sheet.picker
                function onChanged() { if (sheet.picker.search === "" && searchText.text !== "") searchText.text = ""; }
            }
        }
        StyledText {
            anchors.centerIn: list
            visible: sheet.mode === "channels" && list.count === 0
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            text: Strings.tr("no_channels_match", Strings.revision)
        }
        ListView {
            id: list
            // Page Up and Page Down move a screenful of rows.
            Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
            objectName: "multiViewSheetList"
            anchors.top: top.bottom
            anchors.topMargin: TarvoSpacing.sm
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            reuseItems: true
            keyNavigationEnabled: true
            model: sheet.mode === "groups" ? sheet.picker.groups : sheet.picker.rows
            delegate: TarvoFocusable {
                id: row
                required property int index
                required property string name
                required property string subtitle
                required property string icon
                required property bool translated
                required property string count
                required property bool selected
                objectName: "multiViewRow_" + name
                width: ListView.view.width
                height: 56
                focus: ListView.isCurrentItem
                onSelect: sheet.picker.choose(row.index)
                StyledText {
                    anchors.right: parent.right
                    anchors.rightMargin: TarvoSpacing.lg
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                    text: row.count
                }
                Row {
                    x: TarvoSpacing.lg
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TarvoSpacing.md
                    TarvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.icon
                        size: 22
                        color: row.selected ? TarvoColors.accent : "white"
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText {
                            textStyle: TarvoType.bodyLarge
                            color: row.selected ? TarvoColors.accent : "white"
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            text: row.translated ? Strings.tr(row.name, Strings.revision) : row.name
                        }
                        StyledText {
                            visible: row.subtitle !== ""
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.textTertiary
                            text: row.subtitle === "" ? "" : Strings.tr(row.subtitle, Strings.revision)
                        }
                    }
                }
            }
        }
    }
}
