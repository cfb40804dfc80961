import QtQuick
import TarvoTV

// The back arrow of a page pushed on the navigator: goes back the way the desktop back keys do
// (the page's pop guard may refuse), so every page can be left with the mouse alone.
TarvoFocusable {
    id: back
    objectName: "pageBack"

    borderRadius: 20
    onSelect: {
        const nav = back.RootNavigator.navigator
        if (nav) nav.maybePop()
    }

    Item {
        implicitWidth: 40
        implicitHeight: 40
        TarvoIcon {
            anchors.centerIn: parent
            name: "arrow_back"
            size: 24
            // Right to left the arrow points right, where the reading started.
            mirrorsRightToLeft: true
        }
    }
}
