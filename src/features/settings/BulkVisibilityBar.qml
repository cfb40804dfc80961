import QtQuick
import TarvoTV
import TarvoTV.Settings

// Hide all and Show all (each asks first) and, where the page offers it, Select.
Row {
    id: bar

    property bool canSelect: false

    signal hideAll()
    signal showAll()
    signal select()

    x: TarvoSpacing.lg
    width: (parent ? parent.width : 480) - 2 * TarvoSpacing.lg
    spacing: TarvoSpacing.sm
    bottomPadding: TarvoSpacing.sm
    readonly property int buttons: bar.canSelect ? 3 : 2
    readonly property real cell: (bar.width - (bar.buttons - 1) * spacing) / bar.buttons

    BulkActionButton {
        objectName: "bulkHideAll"
        width: bar.cell
        icon: "visibility_off"
        label: Strings.tr("hide_all", Strings.revision)
        onTriggered: bar.hideAll()
    }
    BulkActionButton {
        objectName: "bulkShowAll"
        width: bar.cell
        icon: "visibility"
        label: Strings.tr("show_all", Strings.revision)
        onTriggered: bar.showAll()
    }
    BulkActionButton {
        objectName: "bulkSelect"
        visible: bar.canSelect
        width: bar.cell
        icon: "checklist"
        label: Strings.tr("select_items", Strings.revision)
        onTriggered: bar.select()
    }
}
