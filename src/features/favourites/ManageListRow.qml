import QtQuick
import TarvoTV
import TarvoTV.Favourites

// One entry of the list editor: its number, title and playlist, then the up, down, groups and
// remove buttons. It never takes the focus itself; it only hears when one of its buttons has it.
FocusScope {
    id: row

    required property int index
    required property string rowKey
    required property int number
    required property string title
    required property string subtitle
    required property bool canUp
    required property bool canDown
    property bool compact: false
    property bool focusedRow: false
    property bool onlyRow: false

    signal moveRequested(int delta)
    signal groupsRequested()
    signal removeRequested()
    signal focusEntered(bool up)
    signal focusLeft()

    function button(which: string): Item {
        switch (which) {
        case "up": return up
        case "down": return down
        case "groups": return groups
        default: return removeButton
        }
    }

    objectName: "manageListRow_" + row.index
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    height: (row.compact ? 108 : 64) + TarvoSpacing.sm
    onActiveFocusChanged: if (!activeFocus) row.focusLeft()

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
            StyledText {
                id: place
                width: 32
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: row.number
                textStyle: TarvoType.bodyMedium
                font.bold: row.focusedRow
                color: row.focusedRow ? "white" : TarvoColors.textTertiary
                horizontalAlignment: Text.AlignLeft
            }
            Column {
                anchors.left: place.right
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    objectName: "manageListTitle"
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodyLarge
                    font.bold: row.focusedRow
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StyledText {
                    visible: row.subtitle !== ""
                    width: parent.width
                    text: row.subtitle
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textTertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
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
                objectName: "manageListUp"
                icon: "arrow_upward"
                tooltip: Strings.tr("move_up", Strings.revision)
                pressable: row.canUp
                onPressed: row.moveRequested(-1)
                onActiveFocusChanged: if (activeFocus) row.focusEntered(true)
            }
            ManageButton {
                id: down
                objectName: "manageListDown"
                icon: "arrow_downward"
                tooltip: Strings.tr("move_down", Strings.revision)
                pressable: row.canDown
                onPressed: row.moveRequested(1)
                onActiveFocusChanged: if (activeFocus) row.focusEntered(false)
            }
            Item { width: 6; height: 1 }
            ManageButton {
                id: groups
                objectName: "manageListGroups"
                icon: "star_outline"
                label: row.compact ? "" : Strings.tr("groups", Strings.revision)
                tooltip: Strings.tr("add_to_group", Strings.revision)
                onPressed: row.groupsRequested()
                onActiveFocusChanged: if (activeFocus) row.focusEntered(false)
            }
            ManageButton {
                id: removeButton
                objectName: "manageListRemove"
                icon: "remove_circle_outline"
                label: row.compact ? "" : Strings.tr("remove", Strings.revision)
                tooltip: Strings.tr("remove", Strings.revision)
                buttonStyle: ManageButton.Style.Danger
                onPressed: row.removeRequested()
                onActiveFocusChanged: if (activeFocus) row.focusEntered(false)
            }
        }
    }
}
