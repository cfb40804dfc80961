pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The favourites manage page: the named groups by kind with their buttons, the new-group button
// (focused first), one entry per kind of favourites and the recordings entry. What each button
// does, and where focus goes after a move or a deletion, is FavouritesManageState's.
ManageShell {
    id: screen
    objectName: "favouritesManageScreen"

    required property FavouritesManageState logic
    readonly property bool compact: ManageKit.compact(screen.width)

    function groupRow(groupId: string): ManageGroupRow {
        for (let i = 0; i < groups.count; ++i) {
            const row = groups.itemAt(i) as ManageGroupRow
            if (row && row.groupId === groupId) return row
        }
        return null
    }
    function placeFocus(groupId: string, button: string) {
        const row = groupId !== "" ? screen.groupRow(groupId) : null
        const target = row ? row.button(button) : null
        if (FocusKit.moveFocusFirst([target, newButton, screen.backButton]))
            ManageKit.revealFocus(screen.Window.activeFocusItem)
    }

    title: Strings.tr("manage_favourites", Strings.revision)
    onReseatRequested: FocusKit.moveFocusFirst([newButton, entries.itemAt(0), screen.backButton])

    Connections {
        target: screen.logic
        function onFocusRequested(groupId: string, button: string) { Later.call(() => screen.placeFocus(groupId, button)) }
    }

    Flickable {
        id: page
        objectName: "favManageBody"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + 4 + 48
        boundsBehavior: Flickable.StopAtBounds
        // A page grown taller keeps no scroll it no longer needs.
        onHeightChanged: page.returnToBounds()

        Column {
            id: column
            x: TarvoSpacing.lg
            y: 4
            width: page.width - 2 * TarvoSpacing.lg
            spacing: TarvoSpacing.sm

            Item {
                width: parent.width
                height: 48
                StyledText {
                    anchors.left: parent.left
                    anchors.right: newButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.tr("my_groups", Strings.revision)
                    textStyle: TarvoType.titleLarge
                    color: "white"
                    horizontalAlignment: Text.AlignLeft
                }
                ManageButton {
                    id: newButton
                    objectName: "favManageNewGroup"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "add"
                    label: Strings.tr("new_group", Strings.revision)
                    buttonStyle: ManageButton.Style.Primary
                    autofocus: true
                    onPressed: screen.logic.newGroup()
                }
            }
            StyledText {
                objectName: "favManageNoGroups"
                visible: !screen.logic.hasGroups
                width: parent.width
                text: Strings.tr("no_groups_yet", Strings.revision) + ". " + Strings.tr("groups_hint", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
                lineHeight: 1.4
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            Repeater {
                id: groups
                model: screen.logic.groups
                ManageGroupRow {
                    width: column.width
                    compact: screen.compact
                    focusedRow: screen.logic.focusedGroup === groupId
                    onMoveRequested: (delta) => screen.logic.moveGroup(groupId, delta)
                    onEditRequested: screen.logic.editItems(groupId)
                    onRenameRequested: screen.logic.rename(groupId)
                    onDeleteRequested: screen.logic.remove(groupId)
                    onFocusEntered: screen.logic.groupFocused(groupId)
                    onFocusLeft: screen.logic.groupLeft(groupId)
                }
            }
            Item { width: 1; height: TarvoSpacing.sm }
            StyledText {
                width: parent.width
                text: Strings.tr("favourites", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
                horizontalAlignment: Text.AlignLeft
            }
            Repeater {
                id: entries
                model: screen.logic.favourites
                ManageNavRow {
                    required property string kind
                    required property string label
                    required property string countText
                    objectName: "favManageList_" + kind
                    width: column.width
                    navKind: kind
                    navLabel: label
                    navCount: countText
                    onSelect: screen.logic.openList(kind)
                }
            }
            Item { visible: screen.logic.canRecord; width: 1; height: TarvoSpacing.sm }
            StyledText {
                visible: screen.logic.canRecord
                width: parent.width
                text: Strings.tr("recordings", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
                horizontalAlignment: Text.AlignLeft
            }
            ManageNavRow {
                objectName: "favManageRecordings"
                visible: screen.logic.canRecord
                width: column.width
                iconName: "fiber_manual_record"
                iconColor: TarvoColors.error
                navLabel: Strings.tr("recordings", Strings.revision)
                onSelect: screen.logic.openRecordings()
            }
        }
    }
    ManageNotice { text: screen.logic.notice }
}
