pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Favourites

// What will the new group hold: one row per kind (the first focused) and Cancel. Escape, Back or a
// tap outside cancel.
FocusScope {
    id: dialog
    objectName: "kindPickerDialog"

    required property KindPickerState picker

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (nav && nav.currentPage === dialog) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.picker.choose("")

    Connections {
        target: dialog.picker
        function onFinished() { dialog.close() }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: dialog.picker.choose("")
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.max(220, Math.min(360, dialog.width - 160)) + 2 * TarvoSpacing.xl
        height: box.implicitHeight + 2 * TarvoSpacing.xl
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: box
            x: TarvoSpacing.xl
            y: TarvoSpacing.xl
            width: parent.width - 2 * TarvoSpacing.xl
            spacing: TarvoSpacing.sm
            StyledText {
                width: parent.width
                text: Strings.tr("new_group_pick_kind", Strings.revision)
                textStyle: TarvoType.titleMedium
                color: "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            Repeater {
                id: kinds
                model: [{ kind: "channel", key: "new_live_group" }, { kind: "movie", key: "new_movie_group" },
                        { kind: "series", key: "new_series_group" }]
                ManageNavRow {
                    required property var modelData
                    objectName: "newGroupKind_" + modelData.kind
                    width: box.width
                    navKind: modelData.kind
                    navLabel: Strings.tr(modelData.key, Strings.revision)
                    onSelect: dialog.picker.choose(modelData.kind)
                }
            }
            TarvoDialogButton {
                objectName: "kindPickerCancel"
                anchors.right: parent.right
                label: Strings.tr("cancel", Strings.revision)
                onPressed: dialog.picker.choose("")
            }
        }
    }
    Component.onCompleted: FocusKit.moveFocus(kinds.itemAt(0))
}
