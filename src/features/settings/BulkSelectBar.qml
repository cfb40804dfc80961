import QtQuick
import TarvoTV
import TarvoTV.Settings

// Heads a list in multi-select mode: how many of the whole list are chosen, Select all and
// Select none, then Hide, Show and Cancel. It keeps no state: the counts and the dimmed buttons
// follow the page's selection.
Item {
    id: frame

    required property VisibilityPageState selectionState
    readonly property Item hideButton: hide

    width: parent ? parent.width : 0
    implicitHeight: bar.implicitHeight

    // As wide as the rows under it, which the page frame centres and holds to 1100 px.
    Column {
        id: bar
        readonly property VisibilityPageState logic: frame.selectionState
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(frame.width - 2 * TarvoSpacing.lg, 1100) + 2 * TarvoSpacing.lg
        spacing: TarvoSpacing.sm
        topPadding: TarvoSpacing.sm
        bottomPadding: TarvoSpacing.sm

        StyledText {
            objectName: "bulkCount"
            x: TarvoSpacing.lg
            width: bar.width - 2 * TarvoSpacing.lg
            horizontalAlignment: Text.AlignLeft
            text: bar.logic.selectedCount + " " + Strings.tr("of", Strings.revision) + " " + bar.logic.total + " "
                  + Strings.tr("selected_lower", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
        }
        Row {
            x: TarvoSpacing.lg
            spacing: TarvoSpacing.sm
            readonly property real cell: (bar.width - 2 * TarvoSpacing.lg - spacing) / 2
            BulkActionButton {
                objectName: "bulkSelectAll"
                width: parent.cell
                icon: "select_all"
                label: Strings.tr("select_all", Strings.revision)
                onTriggered: bar.logic.selectAll()
            }
            BulkActionButton {
                objectName: "bulkSelectNone"
                width: parent.cell
                icon: "deselect"
                label: Strings.tr("select_none", Strings.revision)
                onTriggered: bar.logic.selectNone()
            }
        }
        Row {
            x: TarvoSpacing.lg
            spacing: TarvoSpacing.sm
            readonly property real cell: (bar.width - 2 * TarvoSpacing.lg - 2 * spacing) / 3
            BulkActionButton {
                id: hide
                objectName: "bulkHide"
                width: parent.cell
                icon: "visibility_off"
                label: Strings.tr("hide_selected", Strings.revision) + " (" + bar.logic.selectedCount + ")"
                active: bar.logic.selectedCount > 0
                onTriggered: bar.logic.hideSelected()
            }
            BulkActionButton {
                objectName: "bulkShow"
                width: parent.cell
                icon: "visibility"
                label: Strings.tr("show_selected", Strings.revision) + " (" + bar.logic.selectedCount + ")"
                active: bar.logic.selectedCount > 0
                onTriggered: bar.logic.showSelected()
            }
            BulkActionButton {
                objectName: "bulkCancel"
                width: parent.cell
                icon: "close"
                label: Strings.tr("cancel", Strings.revision)
                onTriggered: bar.logic.cancelSelect()
            }
        }
        StyledText {
            objectName: "bulkHint"
            x: TarvoSpacing.lg
            width: bar.width - 2 * TarvoSpacing.lg
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            text: Strings.tr("bulk_hint", Strings.revision)
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
        }
    }
}
