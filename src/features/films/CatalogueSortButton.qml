pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Films

// The sort pill: the current order and its direction; selecting it opens the menu of the four
// orders, where the current one is tinted and takes focus. Every choice goes to the caller, the
// current order too (the caller flips the direction then).
TarvoFocusable {
    id: button

    required property CatalogueGridState logic
    readonly property alias menu: menu

    borderRadius: TarvoRadii.pill
    implicitWidth: pill.implicitWidth + 2 * TarvoSpacing.md
    implicitHeight: 36
    ToolTip.visible: hovered
    ToolTip.text: Strings.tr("sort", Strings.revision)
    onSelect: button.openMenu()

    // Under the pill, its right edge on the pill's, kept inside the window; nothing before the
    // pill and the overlay are laid out.
    function openMenu() {
        const overlay = menu.parent
        if (!(button.width > 0) || !button.Window.window || !overlay || !(overlay.width > 0)) return
        const p = button.mapToItem(overlay, 0, button.height)
        menu.x = Math.max(0, Math.min(p.x + button.width - menu.width, overlay.width - menu.width))
        menu.y = p.y + TarvoSpacing.xs
        menu.open()
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.focused || button.hovered ? TarvoColors.bgTertiary : TarvoColors.bgSecondary
    }
    Row {
        id: pill
        anchors.centerIn: parent
        spacing: TarvoSpacing.xs
        TarvoIcon { name: "sort"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        StyledText {
            objectName: "sortLabel"
            text: button.logic.sortLabel
            textStyle: TarvoType.bodyMedium
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        TarvoIcon {
            objectName: "sortArrow"
            name: button.logic.reverse ? "arrow_upward" : "arrow_downward"
            size: 16
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Popup {
        id: menu
        objectName: "catalogueSortMenu"
        parent: Overlay.overlay
        modal: true
        focus: true
        padding: TarvoSpacing.xs
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: 240
        background: Rectangle { color: TarvoColors.bgSecondary; radius: TarvoRadii.card }
        property Item currentEntry: null
        onOpened: Later.call(() => { if (menu.currentEntry) FocusKit.moveFocus(menu.currentEntry) })
        // Closed by a choice, Back or a press outside: focus goes back to the pill.
        onClosed: if (button.visible) FocusKit.moveFocus(button)

        contentItem: Column { // qmllint disable deferred-property-id
            Repeater {
                model: menu.opened || menu.visible ? button.logic.sortEntries : null
                TarvoFocusable {
                    id: entry
                    required property int sortIndex
                    required property string label
                    required property bool current
                    required property bool arrowUp
                    objectName: "sortEntry" + sortIndex
                    width: 232
                    height: 48
                    borderRadius: TarvoRadii.chip
                    Component.onCompleted: if (current) menu.currentEntry = entry
                    onSelect: {
                        menu.close()
                        button.logic.pickSort(entry.sortIndex)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: TarvoRadii.chip
                        color: entry.current ? TarvoColors.withAlpha(TarvoColors.accent, 0.3)
                             : entry.focused || entry.hovered ? TarvoColors.bgTertiary : "transparent"
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: TarvoSpacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TarvoSpacing.md
                        Item {
                            width: 20
                            height: 20
                            anchors.verticalCenter: parent.verticalCenter
                            TarvoIcon {
                                visible: entry.current
                                name: entry.arrowUp ? "arrow_upward" : "arrow_downward"
                                size: 20
                                color: "white"
                            }
                        }
                        StyledText {
                            text: entry.label
                            textStyle: TarvoType.bodyLarge
                            font.weight: entry.current ? Font.Bold : Font.Normal
                            color: "white"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
