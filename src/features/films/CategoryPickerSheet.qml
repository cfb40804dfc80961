pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// The catalogue's category picker: a bottom sheet 72% of the window high (lifted above a soft
// keyboard) with a drag handle, off a TV a filter field, and the rows of CategoryPickerModel. A
// row closes the sheet with its pick; Back, Escape and a tap on the barrier close it with none.
FocusScope {
    id: sheet

    property var categories: []
    property var groups: []
    property string selectedId: ""
    property bool showCinemaEntry: false
    property bool canEditGroups: false
    property bool tvDevice: false
    property real keyboardInset: DeviceKeyboard.inset

    readonly property CategoryPickerModel model: logic
    readonly property ListView list: list

    // An id ("" for all categories).
    signal picked(string id)
    signal editGroupsPicked()
    signal closeRequested()

    function close() { sheet.closeRequested() }
    function choose(kind, pickId) {
        sheet.close()
        if (kind === "editGroups") sheet.editGroupsPicked()
        else sheet.picked(pickId)
    }

    focus: true
    Component.onCompleted: Later.call(() => {
        if (sheet.tvDevice && logic.firstSelected >= 0) {
            list.forceLayout()
            list.positionViewAtIndex(logic.firstSelected, ListView.Contain)
            const row = list.itemAtIndex(logic.firstSelected)
            if (row) row.forceActiveFocus()
        } else if (!sheet.tvDevice) {
            filterInput.forceActiveFocus()
        }
    })
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.close()
        }
    }

    CategoryPickerModel {
        id: logic
        categories: sheet.categories
        groups: sheet.groups
        selectedId: sheet.selectedId
        showCinemaEntry: sheet.showCinemaEntry
        canEditGroups: sheet.canEditGroups
        filter: filterInput.text
    }

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.close() }
    }

    Item {
        id: panel
        objectName: "categoryPickerPanel"
        width: parent.width
        height: sheet.height * 0.72
        y: sheet.height - height - sheet.keyboardInset
        MouseArea { anchors.fill: parent }
        Rectangle { anchors.fill: parent; radius: TarvoRadii.card; color: TarvoColors.bgSecondary }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height - TarvoRadii.card
            color: TarvoColors.bgSecondary
        }

        DpadRescue {
            anchors.fill: parent
            LayoutMirroring.enabled: Strings.isRightToLeft
            LayoutMirroring.childrenInherit: true
            Rectangle {
                id: handle
                objectName: "dragHandle"
                y: 12
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: TarvoColors.textTertiary
            }
            Rectangle {
                id: filterBox
                visible: !sheet.tvDevice
                anchors.top: handle.bottom
                anchors.topMargin: 12
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: TarvoSpacing.lg
                anchors.rightMargin: TarvoSpacing.lg
                height: visible ? 44 : 0
                radius: TarvoRadii.card
                color: TarvoColors.bgTertiary
                TarvoIcon {
                    id: searchIcon
                    anchors.left: parent.left
                    anchors.leftMargin: TarvoSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: TarvoColors.textSecondary
                }
                TextInput {
                    id: filterInput
                    objectName: "categoryFilterInput"
                    anchors.left: searchIcon.right
                    anchors.leftMargin: TarvoSpacing.sm
                    anchors.right: parent.right
                    anchors.rightMargin: TarvoSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !sheet.tvDevice
                    clip: true
                    color: "white"
                    font.pixelSize: TarvoType.bodyLarge.pixelSize
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: filterInput.text.length === 0
                        text: Strings.tr("search_categories", Strings.revision)
                        color: TarvoColors.textTertiary
                        textStyle: TarvoType.bodyLarge
                    }
                }
            }
            ListView {
                id: list
                // Page Up and Page Down move a screenful of rows.
                Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
                objectName: "categoryPickerList"
                anchors.top: filterBox.visible ? filterBox.bottom : handle.bottom
                anchors.topMargin: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: TarvoSpacing.lg
                width: parent.width
                clip: true
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                model: logic.rows
                delegate: CategoryPickerRow {
                    width: list.width
                    onChosen: (kind, pickId) => sheet.choose(kind, pickId)
                }
            }
            StyledText {
                objectName: "noMatchingCategories"
                visible: logic.noMatch
                anchors.centerIn: list
                text: Strings.tr("no_matching_categories", Strings.revision)
                color: TarvoColors.textSecondary
                textStyle: TarvoType.bodyLarge
            }
        }
    }
}
