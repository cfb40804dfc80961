import QtQuick
import TarvoTV

// Wraps a group (a result row) so that focus entering it scrolls the whole group into view.
Item {
    id: root
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height

    GroupRevealer { group: root }
}
