pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// The category box of the filter bar: the chosen category, group or cinema selection; selecting
// it opens the category picker as a bottom sheet. While the categories load it is an empty box.
FocusScope {
    id: selector

    required property CatalogueGridState logic
    // The open picker's session (TvKeyboard.openView) and sheet.
    property var pickerSession: null
    readonly property bool pickerOpen: pickerSession !== null && !pickerSession.finished
    readonly property CategoryPickerSheet picker: pickerOpen ? pickerSession.view as CategoryPickerSheet : null

    function openPicker() {
        if (selector.pickerOpen || selector.logic.categoriesLoading) return
        const session = TvKeyboard.openView(selector, Qt.resolvedUrl("CategoryPickerSheet.qml"), {
            objectName: "catalogueCategoryPicker", categories: selector.logic.categories,
            groups: selector.logic.groups, selectedId: selector.logic.selectedCategoryId,
            showCinemaEntry: selector.logic.showCinemaEntry, canEditGroups: selector.logic.canEditGroups,
            tvDevice: selector.logic.tvDevice })
        const sheet = session ? session.view as CategoryPickerSheet : null
        if (!sheet) return
        sheet.picked.connect((id) => selector.logic.pickCategory(id))
        sheet.editGroupsPicked.connect(() => selector.logic.pickEditGroups())
        session.closed.connect(() => { if (selector) selector.pickerSession = null })
        selector.pickerSession = session
    }

    implicitHeight: 44

    Rectangle {
        objectName: "categoryLoadingBox"
        visible: selector.logic.categoriesLoading
        anchors.fill: parent
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
    }

    TarvoFocusable {
        id: box
        objectName: "categoryBox"
        visible: !selector.logic.categoriesLoading
        focus: true
        anchors.fill: parent
        borderRadius: TarvoRadii.card
        onSelect: selector.openPicker()
        Rectangle {
            anchors.fill: parent
            radius: TarvoRadii.card
            color: box.focused || box.hovered ? TarvoColors.bgTertiary : TarvoColors.bgSecondary
        }
        TarvoIcon {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: "category"
            size: 20
            color: TarvoColors.textSecondary
        }
        StyledText {
            objectName: "categoryLabel"
            anchors.left: icon.right
            anchors.leftMargin: 8
            anchors.right: expand.left
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "white"
            textStyle: TarvoType.bodyLarge
            text: selector.logic.categoryLabel
        }
        TarvoIcon {
            id: expand
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: "expand_more"
            size: 20
            color: TarvoColors.textSecondary
        }
    }
}
