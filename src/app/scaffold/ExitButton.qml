import QtQuick
import TarvoTV

// The large button of the exit dialog and of the update overlay: a 50 px bar in its colour with
// the label centred in white; the select action is the button's `select` signal.
TarvoFocusable {
    id: button
    property string label: ""
    property color background: TarvoColors.accent

    borderRadius: TarvoRadii.pill
    showRing: true
    implicitHeight: 50

    Rectangle {
        width: button.width
        height: 50
        radius: TarvoRadii.pill
        color: button.background
        StyledText {
            anchors.centerIn: parent
            textStyle: TarvoType.titleMedium
            font.weight: 700
            color: "white"
            text: button.label
        }
    }
}
