import QtQuick
import TarvoTV

// The 32 px gap with a hairline between groups of rows.
Item {
    width: parent ? parent.width : 0
    height: 32
    Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: TarvoColors.bgTertiary }
}
