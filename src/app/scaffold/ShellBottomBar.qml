pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The narrow layout's bottom bar with all seven destinations.
Rectangle {
    id: bar
    objectName: "bottomBar"
    property int currentIndex: 0
    signal tab(int index)

    color: TarvoColors.bgSecondary
    implicitHeight: 64

    readonly property var destinations: [
        { key: "home", icon: "home" }, { key: "live", icon: "live_tv" }, { key: "movies", icon: "movie" },
        { key: "series", icon: "video_library" }, { key: "radio", icon: "radio" }, { key: "hub", icon: "apps" },
        { key: "search", icon: "search" }
    ]

    Row {
        anchors.fill: parent
        Repeater {
            model: bar.destinations
            TarvoFocusable {
                id: destination
                required property var modelData
                required property int index
                width: bar.width / bar.destinations.length
                height: bar.height
                showRing: false
                onSelect: bar.tab(index)
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    TarvoIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: destination.modelData.icon
                        size: 22
                        color: destination.index === bar.currentIndex || destination.focused ? TarvoColors.accent : TarvoColors.textSecondary
                    }
                    StyledText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textStyle: TarvoType.labelSmall
                        color: destination.index === bar.currentIndex ? "white" : TarvoColors.textSecondary
                        text: Strings.tr(destination.modelData.key)
                    }
                }
            }
        }
    }
}
