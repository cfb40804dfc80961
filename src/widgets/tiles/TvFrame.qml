import QtQuick
import TarvoTV

// A television set: a bezel of aspect 1.6 around `content`, and a stand below. Focus lights it.
Column {
    id: root
    property bool focused: false
    default property alias content: screen.data

    Rectangle {
        id: bezel
        objectName: "tvBezel"
        width: root.width
        height: root.width / 1.6
        radius: 12
        color: root.focused ? "white" : TarvoColors.tvFrame
        border.width: root.focused ? 2 : 1
        border.color: root.focused ? "white" : TarvoColors.tvFrameBorder
        Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }

        // A soft shadow around the set (white when lit).
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -4
            radius: 16
            color: root.focused ? Qt.rgba(1, 1, 1, 0.2) : TarvoColors.tvFrameShadow
        }
        Item {
            id: screen
            anchors.fill: parent
            anchors.margins: 7
            clip: true
        }
    }
    TvStand {
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.width * 0.74
        height: 16
        color: root.focused ? "white" : TarvoColors.tvStand
    }
}
