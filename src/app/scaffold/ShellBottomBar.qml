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

    readonly property var destinations: tabs.sections

    Row {
        anchors.fill: parent
        Repeater {
            model: bar.destinations
            TarvoFocusable {
                id: destination
                required property var modelData
                readonly property int tab: modelData.tab
                objectName: "bottomTab" + tab
                width: bar.width / bar.destinations.length
                height: bar.height
                showRing: false
                onSelect: bar.tab(destination.tab)
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    TarvoIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: destination.modelData.icon
                        size: 22
                        color: destination.tab === bar.currentIndex || destination.focused ? TarvoColors.accent : TarvoColors.textSecondary
                    }
                    StyledText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textStyle: TarvoType.labelSmall
                        color: destination.tab === bar.currentIndex ? "white" : TarvoColors.textSecondary
                        text: Strings.tr(destination.modelData.key)
                    }
                }
            }
        }
    }
}
