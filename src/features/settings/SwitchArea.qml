import QtQuick
import TarvoTV

// The switch at the end of a visibility row: selecting the area flips it; the switch itself takes
// neither the pointer nor the focus.
TarvoFocusable {
    id: area

    property bool checked: false

    signal flipped(bool on)

    width: 64
    height: 48
    borderRadius: 22
    onSelect: area.flipped(!area.checked)

    Item {
        width: 64
        height: 48
        Rectangle {
            objectName: "switchTrack"
            anchors.centerIn: parent
            width: 52; height: 32; radius: 16
            color: area.checked ? TarvoColors.withAlpha(TarvoColors.accent, 0.5) : TarvoColors.bgTertiary
            Rectangle {
                objectName: "switchThumb"
                width: 24; height: 24; radius: 12
                anchors.verticalCenter: parent.verticalCenter
                x: area.checked !== area.LayoutMirroring.enabled ? parent.width - width - 4 : 4
                color: area.checked ? TarvoColors.accent : TarvoColors.textSecondary
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}
