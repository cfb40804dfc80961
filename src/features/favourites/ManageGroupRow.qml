import QtQuick
import TarvoTV
import TarvoTV.Favourites

// One named group on the favourites manage page: the kind's heading above the kind's first group,
// then the card with the name, the member count and the up, down, edit, rename and delete
// buttons. The row never takes the focus itself; it only hears when one of its buttons has it.
FocusScope {
    id: row

    required property string groupId
    required property string kind
    required property string name
    required property string countText
    required property string heading
    required property bool canUp
    required property bool canDown
    property bool compact: false
    property bool focusedRow: false

    signal moveRequested(int delta)
    signal editRequested()
    signal renameRequested()
    signal deleteRequested()
    signal focusEntered()
    signal focusLeft()

    function button(which: string): Item {
        switch (which) {
        case "up": return up
        case "down": return down
        case "edit": return edit
        case "rename": return renameButton
        default: return del
        }
    }

    objectName: "favManageGroup_" + row.groupId
    implicitHeight: column.height
    onActiveFocusChanged: activeFocus ? row.focusEntered() : row.focusLeft()

    Column {
        id: column
        width: parent.width
        spacing: TarvoSpacing.sm

        Row {
            // Full width so that right to left the heading starts at the right edge.
            width: parent.width
            visible: row.heading !== ""
            spacing: TarvoSpacing.sm
            topPadding: TarvoSpacing.sm
            ManageKindIcon { kind: row.kind; size: 16; color: TarvoColors.textTertiary; anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.heading
                textStyle: TarvoType.labelSmall
                font.letterSpacing: 1.2
                color: TarvoColors.textTertiary
            }
        }
        ManageRowCard {
            width: parent.width
            height: row.compact ? 108 : 64
            focusedRow: row.focusedRow

            Item {
                id: info
                anchors.left: parent.left
                anchors.right: row.compact ? parent.right : buttons.left
                anchors.rightMargin: row.compact ? 0 : TarvoSpacing.md
                anchors.top: parent.top
                height: row.compact ? 52 : parent.height
                ManageKindIcon {
                    id: icon
                    kind: row.kind
                    size: 22
                    color: TarvoColors.accent
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    anchors.left: icon.right
                    anchors.leftMargin: TarvoSpacing.md
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    StyledText {
                        objectName: "favManageGroupName"
                        width: parent.width
                        text: row.name
                        textFormat: Text.PlainText
                        textStyle: TarvoType.titleMedium
                        font.weight: row.focusedRow ? Font.Black : Font.Bold
                        color: "white"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    StyledText {
                        objectName: "favManageGroupCount"
                        width: parent.width
                        text: row.countText
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.textTertiary
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.bottom: row.compact ? parent.bottom : undefined
                anchors.bottomMargin: row.compact ? TarvoSpacing.md : 0
                anchors.verticalCenter: row.compact ? undefined : parent.verticalCenter
                spacing: 6
                ManageButton {
                    id: up
                    objectName: "favManageUp"
                    icon: "arrow_upward"
                    tooltip: Strings.tr("move_up", Strings.revision)
                    pressable: row.canUp
                    onPressed: row.moveRequested(-1)
                }
                ManageButton {
                    id: down
                    objectName: "favManageDown"
                    icon: "arrow_downward"
                    tooltip: Strings.tr("move_down", Strings.revision)
                    pressable: row.canDown
                    onPressed: row.moveRequested(1)
                }
                Item { width: 6; height: 1 }
                ManageButton {
                    id: edit
                    objectName: "favManageEdit"
                    icon: "edit_note"
                    label: row.compact ? "" : Strings.tr("edit_items", Strings.revision)
                    tooltip: Strings.tr("edit_items", Strings.revision)
                    onPressed: row.editRequested()
                }
                ManageButton {
                    id: renameButton
                    objectName: "favManageRename"
                    icon: "drive_file_rename_outline"
                    label: row.compact ? "" : Strings.tr("rename", Strings.revision)
                    tooltip: Strings.tr("rename", Strings.revision)
                    onPressed: row.renameRequested()
                }
                ManageButton {
                    id: del
                    objectName: "favManageDelete"
                    icon: "delete_outline"
                    label: row.compact ? "" : Strings.tr("delete", Strings.revision)
                    tooltip: Strings.tr("delete", Strings.revision)
                    buttonStyle: ManageButton.Style.Danger
                    onPressed: row.deleteRequested()
                }
            }
        }
    }
}
