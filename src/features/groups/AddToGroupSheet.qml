pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Groups

// The add-to-group sheet: a panel from the bottom with one tick row per group and a new-group
// row last. It stays open after each change; Escape, Back or a tap above it closes it.
FocusScope {
    id: root
    objectName: "addToGroupSheet"

    required property AddToGroupSheetState sheet

    function close() {
        const nav = root.RootNavigator.navigator
        if (nav && nav.currentPage === root) nav.pop()
    }
    function seat() {
        if (rows.count > 0 && rows.itemAt(0)) rows.itemAt(0).forceActiveFocus()
        else newRow.forceActiveFocus()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    Keys.onEscapePressed: root.close()

    MouseArea {
        anchors.fill: parent
        onClicked: root.close()
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    // A select key held from the page that opened this one does not fire here.
    HeldOkGuard {
        anchors.fill: parent

        DpadRescue {
            anchors.fill: parent
            focus: true
        Rectangle {
            id: panel
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 720)
            height: Math.min(parent.height, list.contentHeight + heading.height + 3 * TarvoSpacing.lg)
            radius: TarvoRadii.popup
            color: TarvoColors.bgSecondary
            MouseArea { anchors.fill: parent }

            StyledText {
                id: heading
                objectName: "addToGroupTitle"
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.lg
                y: TarvoSpacing.lg
                width: panel.width - 2 * TarvoSpacing.lg
                text: root.sheet.title
                textFormat: Text.PlainText
                textStyle: TarvoType.titleMedium
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Flickable {
                id: list
                anchors.top: heading.bottom
                anchors.topMargin: TarvoSpacing.md
                anchors.bottom: parent.bottom
                anchors.bottomMargin: TarvoSpacing.lg
                width: panel.width
                contentHeight: column.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                function reveal(item) {
                    const y = item.mapToItem(column, 0, 0).y
                    if (y < list.contentY) list.contentY = y
                    else if (y + item.height > list.contentY + list.height) list.contentY = y + item.height - list.height
                }
                Column {
                    id: column
                    width: list.width
                    Repeater {
                        id: rows
                        model: root.sheet.rows
                        AddToGroupRow {
                            required property int index
                            required property string name
                            required property bool ticked
                            objectName: "addToGroupRow" + index
                            width: column.width
                            label: name
                            icon: ticked ? "check_box" : "check_box_outline_blank"
                            onSelect: root.sheet.toggle(index)
                            onActiveFocusChanged: if (activeFocus) list.reveal(this)
                        }
                    }
                    AddToGroupRow {
                        id: newRow
                        objectName: "addToGroupNew"
                        width: column.width
                        label: Strings.tr("new_group", Strings.revision)
                        icon: "add"
                        onSelect: root.sheet.newGroup()
                        onActiveFocusChanged: if (activeFocus) list.reveal(this)
                    }
                }
            }
        }
        }
    }
    // The first row takes the focus once the groups are known.
    Connections {
        target: root.sheet
        function onLoadedChanged() { if (root.sheet.loaded) Later.call(root.seat) }
    }
    Component.onCompleted: if (root.sheet.loaded) root.seat(); else newRow.forceActiveFocus()
}
