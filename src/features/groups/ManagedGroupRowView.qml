import QtQuick
import TarvoTV

// One group on the manage page: its name, then its rename and delete buttons. The row itself
// never takes the focus; `seat` gives it to one of its buttons.
Rectangle {
    id: row

    property string label: ""

    signal renameRequested()
    signal deleteRequested()
    signal revealRequested(Item item)

    function seat(onDelete: bool) {
        if (onDelete) deleteButton.forceActiveFocus()
        else renameButton.forceActiveFocus()
    }

    implicitHeight: 64
    radius: TarvoRadii.card
    color: renameButton.activeFocus || deleteButton.activeFocus ? TarvoColors.bgTertiary : TarvoColors.bgSecondary

    TarvoIcon {
        id: kindIcon
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        name: "folder"
        size: 24
    }
    StyledText {
        anchors.left: kindIcon.right
        anchors.leftMargin: TarvoSpacing.md
        anchors.right: buttons.left
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        textStyle: TarvoType.titleMedium
        elide: Text.ElideRight
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        spacing: TarvoSpacing.sm
        GroupActionButton {
            id: renameButton
            objectName: "groupRename"
            icon: "edit"
            label: Strings.tr("rename", Strings.revision)
            onSelect: row.renameRequested()
            onActiveFocusChanged: if (activeFocus) row.revealRequested(row)
        }
        GroupActionButton {
            id: deleteButton
            objectName: "groupDelete"
            icon: "delete_outline"
            danger: true
            label: Strings.tr("delete", Strings.revision)
            onSelect: row.deleteRequested()
            onActiveFocusChanged: if (activeFocus) row.revealRequested(row)
        }
    }
}
