pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV

// The picker of a title page (season, episode order): a closed box with the chosen item's label
// (or a fixed caption) and a menu of the items with a check on the chosen one. `items` are
// {value, label} maps; a value not among them counts as the first item's. Nothing shows without
// items.
TarvoFocusable {
    id: dropdown

    property var value
    property var items: []
    // function(value) or null
    property var onChanged: null
    property string fixedLabel: ""
    property string icon: ""

    readonly property int chosenIndex: {
        for (let i = 0; i < items.length; ++i) if (items[i].value === value) return i
        return 0
    }
    readonly property var chosenValue: items.length > 0 ? items[chosenIndex].value : undefined

    visible: items.length > 0
    borderRadius: 11
    onSelect: dropdown.openMenu()

    function openMenu() {
        const overlay = menu.parent
        if (!overlay || !(dropdown.width > 0)) return
        const p = dropdown.mapToItem(overlay, 0, dropdown.height)
        // Under the box from its start edge: the right one when the page reads right to left.
        const start = dropdown.LayoutMirroring.enabled ? p.x + dropdown.width - menu.width : p.x
        menu.x = Math.max(0, Math.min(start, overlay.width - menu.width))
        menu.y = Math.max(0, Math.min(p.y, overlay.height - menu.height))
        menu.open()
    }
    function choose(index: int) {
        menu.close()
        if (index < 0 || index >= items.length) return
        if (typeof onChanged === "function") onChanged(items[index].value)
    }

    Item {
        implicitWidth: box.width + 6
        implicitHeight: box.height + 6
        Rectangle {
            id: box
            x: 3
            y: 3
            height: 38
            width: row.implicitWidth + 12 + 8
            radius: 8
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.3)
            color: Qt.rgba(TarvoColors.bgPrimary.r, TarvoColors.bgPrimary.g, TarvoColors.bgPrimary.b, 0.55)
            Row {
                id: row
                x: 12
                height: 36
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                TarvoIcon {
                    visible: dropdown.icon !== ""
                    name: dropdown.icon
                    size: 18
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    objectName: "dropdownLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: dropdown.fixedLabel !== "" ? dropdown.fixedLabel
                                                     : (dropdown.items.length > 0 ? dropdown.items[dropdown.chosenIndex].label : "")
                    textStyle: TarvoType.bodyMedium
                    font.weight: 600
                    color: "white"
                    wrapMode: Text.NoWrap
                }
                TarvoIcon { name: "expand_more"; size: 20; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    Popup {
        id: menu
        objectName: "detailDropdownMenu"
        parent: Overlay.overlay
        modal: true
        focus: true
        padding: 4
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: 280
        height: Math.min(list.contentHeight + 8, (parent ? parent.height : 600) * 0.6)
        background: Rectangle { color: TarvoColors.bgSecondary; radius: 8 }
        // The keys start on the chosen entry, whatever row they left the menu on last time.
        onOpened: Later.call(() => {
            list.currentIndex = dropdown.chosenIndex
            list.positionViewAtIndex(dropdown.chosenIndex, ListView.Contain)
            FocusKit.moveFocus(list.currentItem ? list.currentItem : list)
        })
        // Closed by a choice, Back or a press outside: the keys go on from the box, not from
        // wherever the window would otherwise put them.
        onClosed: if (dropdown.visible) FocusKit.moveFocus(dropdown)

        contentItem: ListView { // qmllint disable deferred-property-id
            id: list
            clip: true
            focus: true
            model: menu.visible ? dropdown.items : []
            // Up and Down step the current row, and the focus goes with it.
            keyNavigationEnabled: true
            LayoutMirroring.enabled: dropdown.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            Keys.onPressed: (event) => {
                if (event.key !== Qt.Key_Back) return
                event.accepted = true
                menu.close()
            }
            delegate: TarvoFocusable {
                id: entry
                required property var modelData
                required property int index
                readonly property bool chosen: index === dropdown.chosenIndex
                objectName: "dropdownItem" + index
                width: ListView.view ? ListView.view.width : 272
                height: 44
                focus: ListView.isCurrentItem
                borderRadius: 8
                onSelect: dropdown.choose(entry.index)
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Item {
                        width: 20
                        height: 20
                        TarvoIcon { visible: entry.chosen; name: "check"; size: 18; color: TarvoColors.accent }
                    }
                    StyledText {
                        width: parent.width - 28
                        text: entry.modelData.label
                        horizontalAlignment: Text.AlignLeft
                        textStyle: TarvoType.bodyMedium
                        font.weight: entry.chosen ? 700 : 400
                        color: "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
