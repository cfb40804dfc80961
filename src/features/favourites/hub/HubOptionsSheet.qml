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
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 640)
        height: Math.min(parent.height * 0.85, content.implicitHeight + 24)
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.leftMargin: TarvoSpacing.sm
            anchors.rightMargin: TarvoSpacing.sm
            anchors.topMargin: TarvoSpacing.sm
            anchors.bottomMargin: TarvoSpacing.lg
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                width: scroller.width

                Row {
                    x: TarvoSpacing.md
                    topPadding: TarvoSpacing.sm
                    bottomPadding: TarvoSpacing.md
                    width: parent.width - 2 * TarvoSpacing.md
                    spacing: TarvoSpacing.md
                    TarvoIcon { name: dialog.sheet.icon; size: 20; color: TarvoColors.accent; anchors.verticalCenter: parent.verticalCenter }
                    StyledText {
                        objectName: "hubOptionsTitle"
                        width: parent.width - 32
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

                Repeater {
                    id: rows
                    model: dialog.sheet.rows
                    TarvoFocusable {
                        id: option
                        required property int index
                        required property string icon
                        required property string labelKey
                        required property int act
                        required property bool destructive
                        objectName: "hubOption-" + labelKey
                        width: content.width
                        borderRadius: TarvoRadii.card
                        focus: index === 0
                        KeyNavigation.up: index > 0 ? rows.itemAt(index - 1) : null
                        KeyNavigation.down: rows.itemAt(index + 1)
                        onSelect: dialog.sheet.choose(option.act)
                        Item {
                            implicitHeight: optionRow.implicitHeight + 2 * TarvoSpacing.md
                            width: option.width
                            Row {
                                id: optionRow
                                x: TarvoSpacing.md
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: TarvoSpacing.lg
                                TarvoIcon {
                                    name: option.icon
                                    size: 22
                                    color: option.destructive ? TarvoColors.dangerPill : TarvoColors.textSecondary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                StyledText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    textStyle: TarvoType.bodyLarge
                                    textFormat: Text.PlainText
                                    color: option.destructive ? TarvoColors.dangerPill : "white"
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    text: Strings.tr(option.labelKey, Strings.revision)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
