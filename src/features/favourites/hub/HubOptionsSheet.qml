pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Favourites

// A hub card's options as a sheet over the bottom of the page: the item's icon and title, then
// one row per action that suits it, the first focused. Choosing a row closes the sheet with its
// action; Back, Escape or a tap outside close it with none.
FocusScope {
    id: dialog
    objectName: "hubOptionsSheet"

    required property HubOptionsSheetState sheet

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (nav && nav.currentPage === dialog) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.sheet.dismiss()
    RootNavigator.popGuard: function () { dialog.sheet.dismiss(); return true }

    Connections {
        target: dialog.sheet
        function onFinished() { dialog.close() }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: dialog.sheet.dismiss()
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }

    Rectangle {
        id: panel
        readonly property real headerHeight: 52
        readonly property real rowHeight: 48
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 640)
        height: Math.min(parent.height * 0.85, TarvoSpacing.sm + headerHeight + rows.count * rowHeight + TarvoSpacing.lg)
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }

        Item {
            id: head
            x: TarvoSpacing.sm + TarvoSpacing.md
            y: TarvoSpacing.sm
            width: parent.width - 2 * (TarvoSpacing.sm + TarvoSpacing.md)
            height: panel.headerHeight
            TarvoIcon {
                id: headIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: dialog.sheet.icon
                size: 20
                color: TarvoColors.accent
            }
            StyledText {
                objectName: "hubOptionsTitle"
                anchors.left: headIcon.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.titleLarge
                textFormat: Text.PlainText
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: dialog.sheet.title
            }
        }

        ListView {
            id: rows
            anchors.top: head.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: TarvoSpacing.lg
            x: TarvoSpacing.sm
            width: parent.width - 2 * TarvoSpacing.sm
            clip: true
            model: dialog.sheet.rows
            currentIndex: -1
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            delegate: TarvoFocusable {
                id: option
                required property int index
                required property string icon
                required property string labelKey
                required property int act
                required property bool destructive
                objectName: "hubOption-" + labelKey
                width: rows.width
                height: panel.rowHeight
                borderRadius: TarvoRadii.card
                focus: index === 0
                KeyNavigation.up: index > 0 ? rows.itemAtIndex(index - 1) : null
                KeyNavigation.down: rows.itemAtIndex(index + 1)
                onSelect: dialog.sheet.choose(option.act)
                Item {
                    width: option.width
                    height: option.height
                    TarvoIcon {
                        id: optionIcon
                        anchors.left: parent.left
                        anchors.leftMargin: TarvoSpacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        name: option.icon
                        size: 22
                        color: option.destructive ? TarvoColors.dangerPill : TarvoColors.textSecondary
                    }
                    StyledText {
                        anchors.left: optionIcon.right
                        anchors.leftMargin: TarvoSpacing.lg
                        anchors.right: parent.right
                        anchors.rightMargin: TarvoSpacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: TarvoType.bodyLarge
                        textFormat: Text.PlainText
                        color: option.destructive ? TarvoColors.dangerPill : "white"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        text: Strings.tr(option.labelKey, Strings.revision)
                    }
                }
            }
        }
    }
}
