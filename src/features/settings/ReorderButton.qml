import QtQuick
import TarvoTV

// An arrow that moves a category row one place. Without a move to make (the first row's up, the
// last row's down) it is dimmed and does nothing, but stays focusable so the row keeps its shape
// for the keys.
TarvoFocusable {
    id: button

    property string icon: "arrow_upward"
    property bool active: true

    signal triggered()

    width: 40
    height: 48
    borderRadius: 22
    onSelect: if (button.active) button.triggered()

    Item {
        width: 40
        height: 48
        TarvoIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 22
            color: button.active ? TarvoColors.textSecondary : TarvoColors.textTertiary
            opacity: button.active ? 1 : 0.35
        }
    }
}
