import QtQuick
import TarvoTV

// The art of a group without pictures: a diagonal wash of the accent over the panel colour with
// the kind's icon a little above the centre.
Rectangle {
    id: art

    property string icon: "live_tv"

    color: TarvoColors.bgSecondary
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: TarvoColors.withAlpha(TarvoColors.accent, 0.38) }
            GradientStop { position: 1.0; color: TarvoColors.withAlpha(TarvoColors.accent, 0) }
        }
    }
    TarvoIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height - height) / 2 - parent.height * 0.35 / 2
        name: art.icon
        size: 34
        color: Qt.rgba(1, 1, 1, 0.85)
    }
}
