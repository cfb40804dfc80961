import QtQuick
import TarvoTV

// The large button of the update and expiry notices: a 50 px box in `fill` with a white label.
TarvoFocusable {
    id: button
    property string label: ""
    property color fill: TarvoColors.accent
    signal pressed()

    borderRadius: TarvoRadii.pill
    showRing: true
    implicitHeight: 50
    onSelect: pressed()

    // Fills the width the row gives the button (the buttons share it equally); the label's
    // width is only the size it asks for on its own.
    Rectangle {
        anchors.fill: parent
        implicitWidth: caption.implicitWidth + 40
        implicitHeight: 50
        radius: TarvoRadii.pill
        color: button.fill
        StyledText {
            id: caption
            anchors.centerIn: parent
            text: button.label
            textStyle: TarvoType.titleMedium
            font.weight: 700
            color: "white"
        }
    }
}
