pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The narrow live layout's category strip. `part` chooses what it draws: the chip row (the
// leading selector, "recent" while a channel has been watched, "all", favourites, "shared" with
// the unseen count) or the category dropdown, which opens the group picker sheet. It holds no
// state of its own: every pick is sent as `selected(id, label)` ("" is all channels).
Item {
    id: strip

    property int part: LiveChipStripModel.Chips
    // The live tab's selection id; "" for all channels.
    property string selection: ""
    // Lists of {id, name}. Unset categories follow the live categories cell.
    property var categories: undefined
    property var groups: []
    // Below 0 follows the recently watched channels cell.
    property int recentCount: -1
    property int unseenCount: 0
    property int recordingsCount: 0
    // Drawn at the start of the chip row (the narrow layout's playlist selector).
    property Component leadingSelector: null

    readonly property LiveChipStripModel model: logic
    readonly property Item dropdown: dropdownButton
    // The open picker's session (TvKeyboard.openView) and sheet.
    property var pickerSession: null
    readonly property bool pickerOpen: pickerSession !== null && !pickerSession.finished
    readonly property LiveGroupPickerSheet picker: pickerOpen ? pickerSession.view as LiveGroupPickerSheet : null

    signal selected(string id, string label)
    signal editGroupsRequested()
    signal showHideGroupsRequested()
    signal recordingsRequested()

    function openPicker() {
        if (strip.pickerOpen) return
        const session = TvKeyboard.openView(strip, Qt.resolvedUrl("LiveGroupPickerSheet.qml"), {
            objectName: "liveGroupPicker", selection: strip.selection, categories: logic.categoryList,
            groups: logic.groupList, recordingsCount: strip.recordingsCount })
        const sheet = session ? session.view as LiveGroupPickerSheet : null
        if (!sheet) return
        sheet.chosen.connect((id, label) => strip.selected(id, label))
        sheet.editGroupsRequested.connect(() => strip.editGroupsRequested())
        sheet.showHideGroupsRequested.connect(() => strip.showHideGroupsRequested())
        sheet.recordingsRequested.connect(() => strip.recordingsRequested())
        session.closed.connect(() => {
            if (!strip) return // the strip went away while the sheet was open
            strip.pickerSession = null
            if (dropdownButton.visible) dropdownButton.forceActiveFocus()
        })
        strip.pickerSession = session
    }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    implicitWidth: part === LiveChipStripModel.Chips ? chipRow.implicitWidth + 2 * TarvoSpacing.md : 240
    implicitHeight: part === LiveChipStripModel.Chips ? 36 + TarvoSpacing.sm : 36 + 2 * TarvoSpacing.sm

    LiveChipStripModel {
        id: logic
        part: strip.part === LiveChipStripModel.Dropdown ? LiveChipStripModel.Dropdown : LiveChipStripModel.Chips
        selection: strip.selection
        categories: strip.categories
        groups: strip.groups
        recentCount: strip.recentCount
        unseenCount: strip.unseenCount
        recordingsCount: strip.recordingsCount
        onChosen: (id, label) => strip.selected(id, label)
    }

    // 1. The chip row: one horizontally scrolling row, 12 px at the sides, 8 px below.
    Flickable {
        id: chipFlick
        visible: strip.part === LiveChipStripModel.Chips
        x: TarvoSpacing.md
        width: parent.width - 2 * TarvoSpacing.md
        height: 36
        contentWidth: chipRow.implicitWidth
        contentHeight: 36
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chipRow
            // Right-to-left: the row starts at the right edge and runs leftwards.
            x: Strings.isRightToLeft ? Math.max(0, chipFlick.width - implicitWidth) : 0
            spacing: TarvoSpacing.sm
            Loader {
                objectName: "leadingSelector"
                active: strip.leadingSelector !== null
                visible: active
                sourceComponent: strip.leadingSelector
                anchors.verticalCenter: parent.verticalCenter
            }
            Repeater {
                model: chipFlick.visible ? logic.chips : null
                LiveChip {
                    required property string chipId
                    required property string labelKey
                    required property string icon
                    required property int count
                    required property bool selected
                    objectName: "liveChip_" + chipId
                    chipLabel: labelKey.length > 0 ? Strings.tr(labelKey, Strings.revision) : ""
                    chipIcon: icon
                    chipCount: count
                    chipSelected: selected
                    onSelect: logic.chooseChip(chipId)
                }
            }
        }
    }

    // 2. The dropdown: the selected group's or category's name, else "Categories".
    TarvoFocusable {
        id: dropdownButton
        objectName: "liveCategoryDropdown"
        visible: strip.part === LiveChipStripModel.Dropdown
        x: TarvoSpacing.md
        y: TarvoSpacing.sm
        width: parent.width - 2 * TarvoSpacing.md
        height: 36
        borderRadius: TarvoRadii.card
        glow: false
        onSelect: strip.openPicker()

        Rectangle {
            width: dropdownButton.width
            height: 36
            radius: TarvoRadii.card
            color: logic.dropdownHighlighted ? TarvoColors.accentMuted : TarvoColors.bgSecondary
            border.width: 1
            border.color: logic.dropdownHighlighted ? TarvoColors.accent : TarvoColors.bgTertiary
            StyledText {
                objectName: "dropdownLabel"
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.md
                anchors.right: arrow.left
                anchors.rightMargin: TarvoSpacing.sm
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                textStyle: TarvoType.bodyLarge
                font.weight: logic.dropdownHighlighted ? Font.Bold : Font.Normal
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
                text: logic.dropdownTextIsKey ? Strings.tr(logic.dropdownText, Strings.revision) : logic.dropdownText
            }
            TarvoIcon {
                id: arrow
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_drop_down"
                size: 24
                color: "white"
            }
        }
    }
}
