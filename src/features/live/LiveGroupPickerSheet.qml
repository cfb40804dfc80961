pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The live tab's group picker: a modal bottom sheet (top corners rounded, at most 80% of the
// window's height, lifted above a soft keyboard) over a barrier that closes it, with a title, a
// search field and the list of fixed entries, groups, actions and categories. It is shown as a
// dialog of the navigator (TvKeyboard.openView), so the on-screen keyboard that its search field
// opens lies above it. A pick sends `chosen(id, label)` and closes the sheet; an action closes
// the sheet first and then sends its request. Back, Escape and a tap on the barrier close it.
FocusScope {
    id: sheet

    property string selection: ""
    // Lists of {id, name}.
    property var categories: []
    property var groups: []
    property int recordingsCount: 0
    // Room taken at the window's bottom by a soft keyboard.
    property real keyboardInset: DeviceKeyboard.inset

    readonly property LiveGroupPickerModel model: logic

    signal chosen(string id, string label)
    signal editGroupsRequested()
    signal showHideGroupsRequested()
    signal recordingsRequested()
    // Asks whoever showed the sheet to take it away.
    signal closeRequested()

    function close() { sheet.closeRequested() }
    function pick(rowKey, action) {
        if (action === "select") {
            logic.choose(rowKey)
            sheet.close()
        } else {
            sheet.close()
            logic.choose(rowKey)
        }
    }
    function focusFirstEntry() {
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i) as LivePickerLine
            if (row && row.isEntry) {
                list.positionViewAtIndex(i, ListView.Contain)
                row.takeFocus()
                return true
            }
        }
        return false
    }

    focus: true
    // Focus starts on the search field; Down from it reaches the first entry.
    Component.onCompleted: Later.call(() => search.button.forceActiveFocus())
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.close()
        }
    }

    LiveGroupPickerModel {
        id: logic
        selection: sheet.selection
        categories: sheet.categories
        groups: sheet.groups
        recordingsCount: sheet.recordingsCount
        query: searchText.text
        onChosen: (id, label) => sheet.chosen(id, label)
        onEditGroupsRequested: sheet.editGroupsRequested()
        onShowHideGroupsRequested: sheet.showHideGroupsRequested()
        onRecordingsRequested: sheet.recordingsRequested()
    }
    TextController { id: searchText }

    Rectangle {
        objectName: "pickerBarrier"
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.close() }
    }

    Item {
        id: panel
        objectName: "pickerPanel"
        width: parent.width
        height: Math.min(body.implicitHeight, sheet.height * 0.8)
        y: sheet.height - height - sheet.keyboardInset
        // Taps on the sheet stay on it.
        MouseArea { anchors.fill: parent }
        // Rounded at the top only: the lower half of the rounded box is squared off.
        Rectangle { anchors.fill: parent; radius: TarvoRadii.popup; color: TarvoColors.bgSecondary }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: TarvoColors.bgSecondary
        }

        DpadRescue {
            id: body
            anchors.fill: parent
            implicitHeight: header.implicitHeight + list.contentHeight + TarvoSpacing.lg
            LayoutMirroring.enabled: Strings.isRightToLeft
            LayoutMirroring.childrenInherit: true
            Column {
                id: header
                x: TarvoSpacing.lg
                width: parent.width - 2 * TarvoSpacing.lg
                topPadding: TarvoSpacing.lg
                bottomPadding: TarvoSpacing.sm
                spacing: TarvoSpacing.md
                StyledText {
                    width: parent.width
                    textStyle: TarvoType.titleMedium
                    font.weight: Font.Bold
                    color: "white"
                    horizontalAlignment: Text.AlignLeft
                    text: Strings.tr("choose_group", Strings.revision)
                }
                TvSearchField {
                    id: search
                    objectName: "pickerSearch"
                    width: parent.width
                    controller: searchText
                    hint: Strings.tr("search_groups", Strings.revision)
                    downHandler: () => sheet.focusFirstEntry()
                }
            }

            ListView {
                id: list
                // Page Up and Page Down move a screenful of rows.
                Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
                objectName: "pickerList"
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                anchors.bottomMargin: TarvoSpacing.lg
                width: parent.width
                clip: true
                reuseItems: true
                // The arrows move between entries through the directional search, past headings.
                keyNavigationEnabled: false
                cacheBuffer: 400
                boundsBehavior: Flickable.StopAtBounds
                model: logic.rows
                delegate: LivePickerLine {
                    width: list.width
                    onPicked: (rowKey, action) => sheet.pick(rowKey, action)
                }
            }
        }
    }
}
