import QtQuick
import TarvoTV

// The pill that switches between the continue-watching list and the recently-watched list, with
// an optional trailing pill (its children) 8 px after it. Down goes to `onDown` and is consumed
// only when that answers true; Up goes to `onUp` and never reaches the screen.
Item {
    id: root

    // The recently-watched list is on screen: the pill leads back.
    property bool showingRecent: false
    property string backLabel: "continue_watching"
    // function() -> bool
    property var onDown: null
    // function()
    property var onUp: null
    // The trailing button, usually a CatalogHeaderButton.
    default property alias trailing: trailingSlot.data

    readonly property alias focusNode: pill

    signal triggered()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Keys.onPressed: (event) => { event.accepted = PillKeys.handle(event.key, root.onDown, root.onUp, true) }

    Row {
        id: row
        spacing: 8

        CatalogPill {
            id: pill
            objectName: "recentlyWatchedPill"
            icon: root.showingRecent ? "arrow_back" : "history"
            label: Strings.tr(root.showingRecent ? root.backLabel : "recently_watched", Strings.revision)
            fill: root.showingRecent ? TarvoColors.accent : TarvoColors.bgTertiary
            iconColor: root.showingRecent ? TarvoColors.onAccent : TarvoColors.textSecondary
            labelColor: root.showingRecent ? TarvoColors.onAccent : "white"
            onSelect: root.triggered()
        }

        Item {
            id: trailingSlot
            visible: children.length > 0
            width: childrenRect.width
            height: childrenRect.height
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
