pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Guide

// The standalone guide's group picker: a bottom sheet (at most 80% of the window, lifted above a
// soft keyboard, top corners rounded) with "choose_group", a search field and the rows (all
// channels, then the categories). The current row starts in view and focused. A pick sends
// `picked(id, name, all)` just before the sheet closes itself.
FocusScope {
    id: sheet

    // [{id, name}]
    property var categories: []
    property string currentId: ""
    property real keyboardInset: DeviceKeyboard.inset
    readonly property GuideCategoryPickerModel model: logic
    readonly property ListView list: rows

    signal picked(string id, string name, bool all)
    signal closeRequested()

    function close() { sheet.closeRequested() }
    function pick(rowKey, name, all) {
        sheet.picked(rowKey, name, all)
        sheet.close()
    }
    function focusRow(index) {
        if (index < 0 || index >= rows.count) return false
        rows.positionViewAtIndex(index, ListView.Contain)
        const item = rows.itemAtIndex(index) as GuidePickerRow
        if (!item) return false
        item.forceActiveFocus()
        return true
    }

    anchors.fill: parent
    focus: true
    Component.onCompleted: Later.call(() => {
        rows.contentY = Math.max(0, Math.min(logic.startScroll, rows.contentHeight - rows.height))
        if (!sheet.focusRow(logic.focusRow)) search.button.forceActiveFocus()
    })
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.close()
        }
    }

    GuideCategoryPickerModel {
        id: logic
        categories: sheet.categories
        currentId: sheet.currentId
        query: searchText.text
        onQueryChanged: Later.call(() => {
            rows.positionViewAtBeginning()
            if (logic.searching) sheet.focusRow(logic.focusRow)
        })
    }
    TextController { id: searchText }

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.close() }
    }
    Item {
        id: panel
        objectName: "guidePickerPanel"
        width: parent.width
        height: Math.min(body.implicitHeight, sheet.height * 0.8)
        y: sheet.height - height - sheet.keyboardInset
        MouseArea { anchors.fill: parent }
        Rectangle { anchors.fill: parent; radius: TarvoRadii.popup; color: TarvoColors.bgSecondary }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height / 2
            color: TarvoColors.bgSecondary
        }
        DpadRescue {
            id: body
            anchors.fill: parent
            implicitHeight: header.implicitHeight + rows.contentHeight + TarvoSpacing.lg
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
                    objectName: "guidePickerSearch"
                    width: parent.width
                    controller: searchText
                    hint: Strings.tr("search_groups", Strings.revision)
                    downHandler: () => sheet.focusRow(0)
                }
            }
            ListView {
                id: rows
                // Page Up and Page Down move a screenful of rows.
                Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(rows, event.key) }
                objectName: "guidePickerList"
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                anchors.bottomMargin: TarvoSpacing.lg
                width: parent.width
                clip: true
                reuseItems: true
                keyNavigationEnabled: false
                cacheBuffer: 400
                boundsBehavior: Flickable.StopAtBounds
                model: logic.rows
                delegate: GuidePickerRow {
                    width: rows.width
                    height: logic.rowHeight
                    onChosen: (rowKey, name, all) => sheet.pick(rowKey, name, all)
                }
            }
        }
    }
}
