import QtQuick
import TarvoTV

// The second row of a title page: play from start, other versions, trailer. The page says
// whether any of its buttons is present; without one the row takes no space.
DetailButtonRow {
    id: extras
    property bool hasButtons: true
    visible: hasButtons
    height: visible ? implicitHeight : 0
}
