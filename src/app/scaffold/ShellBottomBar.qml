pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.App

// The narrow layout's bottom bar with all seven destinations.
Rectangle {
    id: bar
    objectName: "bottomBar"
    // The scaffold's tabs: one destination each.
    required property ScaffoldTabs tabs
    property int currentIndex: ScaffoldTabs.Home
    signal tab(int index)

    color: TarvoColors.bgSecondary
    implicitHeight: 64

    Row {
        anchors.fill: parent
        Repeater {
            id: destinations
            model: bar.tabs.sections
            TarvoFocusable {
                id: destination
                required property int tab
                required property string textKey
                required property string iconName
                objectName: "bottomTab" + tab
                width: bar.width / Math.max(1, destinations.count)
                height: bar.height
                showRing: false
                onSelect: bar.tab(destination.tab)
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    TarvoIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: destination.iconName
                        size: 22
                        color: destination.tab === bar.currentIndex || destination.focused ? TarvoColors.accent : TarvoColors.textSecondary
                    }
                    StyledText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textStyle: TarvoType.labelSmall
                        color: destination.tab === bar.currentIndex ? "white" : TarvoColors.textSecondary
                        text: Strings.tr(destination.textKey, Strings.revision)
                    }
                }
            }
        }
    }
}
