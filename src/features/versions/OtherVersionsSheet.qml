pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Versions

// The versions sheet: a bottom sheet at most 72% of the window high with a grab handle, the
// title, the hint and one row per copy (the list shrinks to its rows and scrolls when longer).
// A row picks its copy; Back, Escape and a tap outside the sheet dismiss it.
FocusScope {
    id: sheet

    required property OtherVersionsSheetState sheetState

    objectName: "otherVersionsSheet"
    focus: true
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.sheetState.dismiss()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.sheetState.dismiss() }
    }

    Item {
        id: panel
        objectName: "otherVersionsPanel"
        width: parent.width
        height: Math.min(sheet.height * 0.72, header.height + list.contentHeight + TarvoSpacing.lg * 2)
        y: sheet.height - height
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

            Column {
                id: header
                width: parent.width
                topPadding: 12
                spacing: TarvoSpacing.sm
                Rectangle {
                    objectName: "grabHandle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 4
                    radius: 2
                    color: TarvoColors.textTertiary
                }
                StyledText {
                    objectName: "otherVersionsTitle"
                    x: TarvoSpacing.lg
                    width: parent.width - TarvoSpacing.lg * 2
                    text: Strings.tr("other_versions", Strings.revision)
                    textStyle: TarvoType.titleLarge
                    color: "white"
                }
                StyledText {
                    objectName: "otherVersionsHint"
                    x: TarvoSpacing.lg
                    width: parent.width - TarvoSpacing.lg * 2
                    bottomPadding: TarvoSpacing.sm
                    text: Strings.tr("other_versions_hint", Strings.revision)
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                }
            }

            ListView {
                id: list
                // Page Up and Page Down move a screenful of rows.
                Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
                objectName: "otherVersionsList"
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                anchors.bottomMargin: TarvoSpacing.lg
                width: parent.width
                clip: true
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                // The navigator hands the state over once the sheet exists.
                model: sheet.sheetState ? sheet.sheetState.rows : null
                delegate: OtherVersionRow {
                    width: list.width
                    takesFirstFocus: sheet.sheetState !== null && sheet.sheetState.focusFirstRow && index === 0
                    onChosen: sheet.sheetState.choose(index)
                }
            }
        }
    }
}
