import QtQuick
import TarvoTV

// One answer: plain while the question is open, green with a check when right, red with a cross
// when chosen wrongly. Once the question is answered no tile takes focus.
TarvoFocusable {
    id: tile

    property string label: ""
    // "idle", "correct" or "wrong"
    property string look: "idle"
    property bool locked: false

    readonly property color tint: tile.look === "correct" ? TarvoColors.kidSafe : (tile.look === "wrong" ? TarvoColors.error : "transparent")

    enabled: !locked
    borderRadius: 12
    implicitHeight: Math.max(56, text.implicitHeight + 28)
    Accessible.role: Accessible.Button
    Accessible.name: tile.label

    Rectangle {
        implicitWidth: 300
        implicitHeight: tile.implicitHeight
        width: parent.width
        radius: 12
        color: tile.look === "idle" ? TarvoColors.bgSecondary : Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.16)
        border.width: tile.look === "idle" ? 1 : 1.5
        border.color: tile.look === "idle" ? TarvoColors.bgTertiary : tile.tint
        Behavior on color { ColorAnimation { duration: 200 } }
        StyledText {
            id: text
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: mark.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.WordWrap
            text: tile.label
            textStyle: TarvoType.bodyLarge
            color: "white"
        }
        TarvoIcon {
            id: mark
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.look !== "idle"
            name: tile.look === "correct" ? "check_circle" : "cancel"
            size: 24
            color: tile.tint
        }
    }
}
