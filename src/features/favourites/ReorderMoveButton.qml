import QtQuick
import TarvoTV

// A 40 px circle with an up or down arrow; lit while it has the focus or is the remembered button
// of the focused row. A button that cannot move still takes the focus.
TarvoFocusable {
    id: button

    property bool upward: true
    property bool pressable: true
    property bool remembered: false
    property string tooltip: ""
    readonly property bool lit: button.focused || button.remembered

    signal pressed()

    borderRadius: 20
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: button.tooltip
    onSelect: if (button.pressable) button.pressed()

    Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: 20
        color: button.lit && button.pressable ? TarvoColors.accent : TarvoColors.bgTertiary
        border.width: button.lit ? 2 : 0
        border.color: "white"
        TarvoIcon {
            anchors.centerIn: parent
            name: button.upward ? "arrow_upward" : "arrow_downward"
            size: 20
            color: button.pressable ? "white" : TarvoColors.withAlpha(TarvoColors.textTertiary, 0.4)
        }
    }
}
