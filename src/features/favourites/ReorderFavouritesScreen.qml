pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Favourites

// The reorder page of the live tab's favourites: the app bar with the Done pill, the hint and the
// 72 px rows. ReorderFavouritesState moves and saves; Back still saves the order on screen.
FocusScope {
    id: screen
    objectName: "reorderFavouritesScreen"

    required property ReorderFavouritesState logic

    function focusButton(index: int, button: string, follow: bool) {
        if (!screen.RootNavigator.isCurrent) return
        // The view takes in the rows' move at its next layout; the row asked for is there only then.
        list.forceLayout()
        if (follow) {
            const top = index * 72
            const offset = list.contentY - list.originY
            if (top < offset || top + 72 > offset + list.height) {
                const max = Math.max(0, list.contentHeight + 8 + 56 - list.height)
                list.contentY = list.originY + Math.max(0, Math.min(top - 72, max))
            }
        }
        const row = list.itemAtIndex(index) as ReorderRow
        if (row) FocusKit.moveFocus(row.button(button))
    }

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    RootNavigator.popGuard: function () { screen.logic.leftByBack(); return true }

    Connections {
        target: screen.logic
        function onFocusRequested(index: int, button: string, follow: bool) {
            Later.call(() => screen.focusButton(index, button, follow))
        }
        function onCloseReady() {
            const nav = screen.RootNavigator.navigator
            if (nav && nav.currentPage === screen) nav.pop()
            else screen.logic.keepOpen()
        }
    }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    HeldOkGuard {
        anchors.fill: parent
        DpadRescue {
            anchors.fill: parent
            focus: true
            onLost: if (list.count > 0) screen.focusButton(0, list.count > 1 ? "down" : "up", false)
                    else back.forceActiveFocus()

            Rectangle {
                id: bar
                width: parent.width
                height: 56
                color: TarvoColors.bgSecondary
                PageBackButton {
                    id: back
                    objectName: "reorderBack"
                    anchors.left: parent.left
                    anchors.leftMargin: TarvoSpacing.sm
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    objectName: "reorderTitle"
                    anchors.left: back.right
                    anchors.leftMargin: TarvoSpacing.md
                    anchors.right: done.left
                    anchors.rightMargin: TarvoSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.logic.title
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleLarge
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                TarvoFocusable {
                    id: done
                    objectName: "reorderDone"
                    anchors.right: parent.right
                    anchors.rightMargin: 40
                    anchors.verticalCenter: parent.verticalCenter
                    borderRadius: TarvoRadii.pill
                    onSelect: screen.logic.done()
                    Rectangle {
                        implicitWidth: doneText.implicitWidth + 24
                        implicitHeight: doneText.implicitHeight + 8
                        radius: TarvoRadii.pill
                        color: TarvoColors.accent
                        StyledText {
                            id: doneText
                            anchors.centerIn: parent
                            text: Strings.tr("done", Strings.revision)
                            textStyle: TarvoType.bodySmall
                            font.bold: true
                            color: TarvoColors.onAccent
                        }
                    }
                }
            }
            ManageSpinner {
                anchors.centerIn: parent
                visible: !screen.logic.ready
            }
            EmptyState {
                objectName: "reorderEmpty"
                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: screen.logic.ready && screen.logic.shownCount === 0
                icon: "favorite_border"
                title: Strings.tr("no_favourites_yet", Strings.revision)
            }
            StyledText {
                id: hint
                visible: screen.logic.ready && screen.logic.shownCount > 0
                anchors.top: bar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: TarvoSpacing.lg
                anchors.topMargin: TarvoSpacing.sm
                text: Strings.tr("reorder_hint", Strings.revision)
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            ListView {
                id: list
                objectName: "reorderRows"
                // A list whose direction changes makes its rows again and drops the focus with them: the
                // rows mirror themselves instead.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: false
                visible: hint.visible
                anchors.top: hint.bottom
                anchors.topMargin: TarvoSpacing.sm
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.rightMargin: TarvoSpacing.md
                topMargin: 8
                bottomMargin: 56
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: -1
                model: screen.logic.rows
                delegate: ReorderRow {
                    width: list.width
                    focusedRow: screen.logic.focusedKey === rowKey
                    upRemembered: screen.logic.focusedUp
                    onMoveRequested: (delta) => screen.logic.move(index, delta)
                    onButtonFocused: (up) => screen.logic.rowFocused(rowKey, up)
                }
            }
            ManageNotice { text: screen.logic.message }
        }
    }
}
