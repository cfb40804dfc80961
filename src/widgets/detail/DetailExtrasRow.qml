import QtQuick
import TarvoTV

// The second row of a title page: play from start, other versions, trailer. Takes no space when
// it holds no button.
DetailButtonRow {
    id: extras
    visible: visibleChildren.length > 0
    height: visible ? implicitHeight : 0
}
