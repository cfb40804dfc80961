import QtQuick
import TarvoTV

// A plain header pill with an icon and a label already translated. Down goes to `onDown` (the
// key is consumed only when it answers true) and Up to `onUp`, each when given; otherwise the
// keys go on to the screen.
Item {
    id: root

    property string icon: ""
    property string label: ""
    // function() -> bool, or null.
    property var onDown: null
    // function(), or null.
    property var onUp: null

    readonly property alias focusNode: pill

    signal triggered()

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight

    Keys.onPressed: (event) => { event.accepted = PillKeys.handle(event.key, root.onDown, root.onUp) }

    CatalogPill {
        id: pill
        objectName: "catalogHeaderPill"
        icon: root.icon
        label: root.label
        onSelect: root.triggered()
    }
}
