import QtQuick
import TarvoTV

// A button of the pre-roll's slow-start panel.
TarvoFocusable {
    id: root
    property string label: ""
    property bool primary: false

    borderRadius: 10
    showRing: true

    Rectangle {
        implicitWidth: text.implicitWidth + 36
        implicitHeight: text.implicitHeight + 20
        radius: 10
        color: root.primary ? TarvoColors.accent : Qt.rgba(1, 1, 1, 0.1)
        StyledText {
            id: text
            anchors.centerIn: parent
            textStyle: TarvoType.bodyMedium
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "white"
            text: root.label
        }
    }
}
