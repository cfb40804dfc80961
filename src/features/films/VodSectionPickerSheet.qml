pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// The section picker under 600 px: a bottom sheet with curved top corners listing the six
// sections. The current one is accented with a check mark; "Shared" shows the number of unseen
// shares (read when the sheet opened) instead. A row closes the sheet and selects its section;
// Back, Escape and a tap on the barrier close it with none.
FocusScope {
    id: sheet

    required property VodTabState tab
    property int unseen: 0

    signal closeRequested()
    function close() { sheet.closeRequested() }

    focus: true
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.close()
        }
    }
    Component.onCompleted: Later.call(() => { if (list.itemAtIndex(0)) list.itemAtIndex(0).forceActiveFocus() })

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: sheet.close()
    }

    Rectangle {
        id: panel
        anchors.bottom: parent.bottom
        width: parent.width
        height: list.contentHeight + 40
        radius: 20
        color: TarvoColors.bgSecondary
        // Square bottom corners under the rounded top.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 20
            color: parent.color
        }
        MouseArea { anchors.fill: parent }

        ListView {
            id: list
            // Page Up and Page Down move a screenful of rows.
            Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
            objectName: "vodSectionPickerRows"
            y: 20
            width: parent.width
            height: contentHeight
            interactive: false
            model: sheet.tab.chips
            delegate: TarvoFocusable {
                id: pickRow
                required property int index
                required property int section
                required property string label
                required property string icon
                required property bool current
                objectName: "vodSectionPick" + section
                width: list.width
                height: 52
                onSelect: {
                    sheet.close()
                    sheet.tab.selectSection(pickRow.section)
                }
                Keys.onUpPressed: (e) => { e.accepted = true; if (pickRow.index > 0) list.itemAtIndex(pickRow.index - 1).forceActiveFocus() }
                Keys.onDownPressed: (e) => { e.accepted = true; if (pickRow.index < list.count - 1) list.itemAtIndex(pickRow.index + 1).forceActiveFocus() }
                Rectangle {
                    anchors.fill: parent
                    color: pickRow.focused || pickRow.hovered ? TarvoColors.bgTertiary : "transparent"
                }
                TarvoIcon {
                    id: rowIcon
                    x: TarvoSpacing.lg
                    anchors.verticalCenter: parent.verticalCenter
                    name: pickRow.icon
                    size: 22
                    color: pickRow.current ? TarvoColors.accent : TarvoColors.textSecondary
                }
                StyledText {
                    anchors.left: rowIcon.right
                    anchors.leftMargin: TarvoSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: TarvoType.bodyLarge
                    color: pickRow.current ? TarvoColors.accent : "white"
                    text: pickRow.label
                }
                Rectangle {
                    objectName: "vodSectionPickCount"
                    visible: pickRow.section === VodTabState.SharedWithMe && sheet.unseen > 0
                    anchors.right: parent.right
                    anchors.rightMargin: TarvoSpacing.lg
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(24, countText.implicitWidth + 12)
                    height: 24
                    radius: 12
                    color: TarvoColors.accent
                    Text {
                        textFormat: Text.PlainText
                        id: countText
                        anchors.centerIn: parent
                        font.pixelSize: 12
                        font.bold: true
                        color: TarvoColors.onAccent
                        text: String(sheet.unseen)
                    }
                }
                TarvoIcon {
                    objectName: "vodSectionPickCheck"
                    visible: pickRow.current && !(pickRow.section === VodTabState.SharedWithMe && sheet.unseen > 0)
                    anchors.right: parent.right
                    anchors.rightMargin: TarvoSpacing.lg
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 22
                    color: TarvoColors.accent
                }
            }
        }
    }
}
