import QtQuick
import TarvoTV

// What a tab or a page shows while its section is not built yet.
Rectangle {
    id: page
    property string title: ""
    property string icon: ""
    color: "transparent"

    EmptyState {
        anchors.fill: parent
        icon: page.icon
        title: page.title
        message: Strings.tr("section_not_available_yet", Strings.revision)
    }
}
