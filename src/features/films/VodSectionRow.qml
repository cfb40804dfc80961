pragma ComponentBehavior: Bound

import QtQuick
import QtQml.Models
import TarvoTV
import TarvoTV.Films

// The tab's section row: the six chips in one line, 56 px high, or under 600 px one full-width
// button that opens the section picker. Each chip registers its focus node with the tab.
Item {
    id: row

    required property VodTabState tab
    property bool narrow: false
    property var pickerSession: null

    readonly property real chipWidth: Math.max(0, (width - 72) / 6)

    implicitHeight: narrow ? 60 : 56
    height: implicitHeight

    function openPicker() {
        if (row.pickerSession && !row.pickerSession.finished) return
        const session = TvKeyboard.openView(row, Qt.resolvedUrl("VodSectionPickerSheet.qml"), {
            objectName: "vodSectionPicker", tab: row.tab, unseen: row.tab.unseenShares })
        if (!session) return
        row.pickerSession = session
        session.closed.connect(() => { if (row) row.pickerSession = null })
    }

    Row {
        id: chips
        objectName: "vodSectionChips"
        visible: !row.narrow
        x: 16
        y: 8
        spacing: 8
        Repeater {
            model: row.tab.chips
            SectionChip {
                id: chip
                required property int section
                required property string label
                required property bool current
                required property int count
                objectName: row.tab.labelPrefix + "Chip" + section
                width: row.chipWidth
                height: 40
                dense: true
                title: chip.label
                selected: chip.current
                count: chip.count
                onSelect: row.tab.chooseChip(chip.section)
                VodFocusNode {
                    tab: row.tab
                    label: row.tab.labelPrefix + "Chip" + chip.section
                    target: row.narrow ? null : chip
                }
            }
        }
    }

    TarvoFocusable {
        id: dropdown
        objectName: row.tab.labelPrefix + "SectionDropdown"
        visible: row.narrow
        x: 16
        y: 8
        width: row.width - 32
        height: 44
        borderRadius: TarvoRadii.card
        onSelect: row.openPicker()
        Rectangle {
            anchors.fill: parent
            radius: TarvoRadii.card
            color: dropdown.focused || dropdown.hovered ? TarvoColors.bgTertiary : TarvoColors.bgSecondary
        }
        TarvoIcon {
            id: dropIcon
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: row.tab.dropdownIcon
            size: 20
            color: TarvoColors.accent
        }
        StyledText {
            objectName: "vodSectionDropdownLabel"
            anchors.left: dropIcon.right
            anchors.leftMargin: TarvoSpacing.sm
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.titleMedium
            color: "white"
            text: row.tab.dropdownLabel
            elide: Text.ElideRight
        }
        TarvoIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"
            size: 24
            color: TarvoColors.textSecondary
        }
    }
    // In the narrow row the dropdown stands for every chip.
    Instantiator {
        model: row.narrow ? 9 : 0
        VodFocusNode {
            required property int index
            tab: row.tab
            label: row.tab.labelPrefix + "Chip" + index
            target: dropdown
        }
    }
}
