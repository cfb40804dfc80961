pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.Player

// The wide layout's bar: logo, the six sections, the clock, and the search, notifications,
// favourites and settings buttons. Left on the first control and Right on the last go nowhere.
Rectangle {
    id: nav
    objectName: "topNav"
    // The scaffold's tabs: the bar shows its sections (Search has a button of its own).
    required property ScaffoldTabs tabs
    property int currentIndex: ScaffoldTabs.Home
    // The settings button's badge ("" for none).
    property string settingsBadge: ""
    // The bell's count of unacknowledged notifications ("" for none).
    property string notificationsBadge: ""
    property real screenWidth: width
    // The section items by index, for the scaffold's navigation focus; read again whenever a tab's
    // item is made or goes, since the items may be made after their count is known.
    readonly property var tabItems: {
        const out = [];
        if (tabRepeater.made < 0) return out;
        for (let i = 0; i < tabRepeater.count; ++i) {
            const cell = tabRepeater.itemAt(i);
            if (!cell) return [];
            out.push(cell.focusable);
        }
        return out;
    }

    signal tab(int index)
    signal search()
    signal notifications()
    signal favourites()
    signal settings()

    color: TarvoColors.bgPrimary
    implicitHeight: row.implicitHeight + 16

    Item {
        id: keys
        anchors.fill: parent
        Keys.onPressed: (event) => {
            const order = nav.tabItems.concat([searchButton, notificationsButton, favouritesButton, settingsButton]);
            const focusable = order.filter(item => item && item.visible && item.enabled);
            const at = focusable.findIndex(item => item.activeFocus);
            // Right to left the first control is at the right end and the last at the left.
            const towardsStart = keys.LayoutMirroring.enabled ? Qt.Key_Right : Qt.Key_Left;
            const towardsEnd = keys.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right;
            event.accepted = at >= 0 && ((event.key === towardsStart && at === 0)
                                         || (event.key === towardsEnd && at === focusable.length - 1));
        }

        Row {
            id: row
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24

            TarvoLogo {
                id: logo
                anchors.verticalCenter: parent.verticalCenter
                height: 46
                label: "TarvoTV"
            }
            Item { id: logoGap; width: 16; height: 1 }
            Item {
                id: tabArea
                anchors.verticalCenter: parent.verticalCenter
                // From the neighbours' widths, not from x: a mirrored row places this item by its
                // width, so a width taken from x would come out as nothing.
                width: Math.max(0, row.width - logo.width - logoGap.width - trailing.implicitWidth)
                height: tabRow.implicitHeight * tabRow.scale
                Row {
                    id: tabRow
                    // At the start of the area: its left edge, or its right edge right to left.
                    x: tabArea.LayoutMirroring.enabled ? tabArea.width - implicitWidth * scale : 0
                    transformOrigin: Item.TopLeft
                    scale: implicitWidth > 0 ? Math.min(1, tabArea.width / implicitWidth) : 1
                    Repeater {
                        id: tabRepeater
                        property int made: 0
                        model: nav.tabs.barSections
                        onItemAdded: tabRepeater.made++
                        onItemRemoved: tabRepeater.made++
                        Item {
                            id: tabCell
                            required property int tab
                            required property string textKey
                            required property string iconName
                            readonly property alias focusable: navTab
                            implicitWidth: navTab.implicitWidth + 4
                            implicitHeight: navTab.implicitHeight
                            NavTab {
                                id: navTab
                                objectName: "navTab" + tabCell.tab
                                x: 2
                                label: Strings.tr(tabCell.textKey, Strings.revision)
                                icon: tabCell.iconName
                                selected: tabCell.tab === nav.currentIndex
                                autofocus: tabCell.tab === ScaffoldTabs.Home
                                onSelect: nav.tab(tabCell.tab)
                            }
                        }
                    }
                }
            }
            Row {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                NavClock {
                    anchors.verticalCenter: parent.verticalCenter
                    screenWidth: nav.screenWidth
                }
                Item { width: 8; height: 1 }
                // Shown only while a receiver casts.
                CastButton {
                    objectName: "navCast"
                    anchors.verticalCenter: parent.verticalCenter
                }
                NavIconButton {
                    id: searchButton
                    objectName: "navSearch"
                    icon: "search"
                    tooltip: Strings.tr("search", Strings.revision)
                    onSelect: nav.search()
                }
                NavIconButton {
                    id: notificationsButton
                    objectName: "navNotifications"
                    icon: "notifications_none"
                    tooltip: Strings.tr("notifications", Strings.revision)
                    badge: nav.notificationsBadge
                    onSelect: nav.notifications()
                }
                NavIconButton {
                    id: favouritesButton
                    objectName: "navFavourites"
                    icon: "favorite_border"
                    tooltip: Strings.tr("favourites", Strings.revision)
                    onSelect: nav.favourites()
                }
                NavIconButton {
                    id: settingsButton
                    objectName: "navSettings"
                    icon: "settings"
                    tooltip: Strings.tr("settings", Strings.revision)
                    badge: nav.settingsBadge
                    onSelect: nav.settings()
                }
            }
        }
    }
}
