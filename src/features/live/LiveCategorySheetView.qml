import QtQuick
import TarvoTV
import TarvoTV.Live

// The category sheet of the rail: hide this group, or manage the hidden groups.
FocusScope {
    id: sheet

    property string categoryId: ""
    property string name: ""

    signal hidden(string text)
    signal manageRequested()
    signal closeRequested()

    focus: true
    Component.onCompleted: Later.call(() => hideRow.forceActiveFocus())
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.closeRequested()
        }
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    LiveCategorySheet { id: logic }

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.closeRequested() }
    }
    Rectangle {
        objectName: "liveCategorySheet"
        width: parent.width
        height: rows.implicitHeight + 8
        y: sheet.height - height
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: rows
            width: parent.width
            topPadding: 16
            StyledText {
                x: 16
                width: parent.width - 32
                height: implicitHeight + 8
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: TarvoType.titleMedium
                color: "white"
                text: sheet.name
            }
            LiveSheetRow {
                id: hideRow
                objectName: "liveCategoryHide"
                icon: "visibility_off"
                label: Strings.tr("hide_this_group", Strings.revision)
                onSelect: {
                    const text = logic.hideCategory(sheet.categoryId, sheet.name)
                    sheet.closeRequested()
                    sheet.hidden(text)
                }
            }
            LiveSheetRow {
                objectName: "liveCategoryManage"
                icon: "tune"
                label: Strings.tr("manage_hidden_groups", Strings.revision)
                onSelect: {
                    sheet.closeRequested()
                    sheet.manageRequested()
                }
            }
        }
    }
}
