import QtQuick
import TarvoTV

// The accent pill of the audio screens ("Try again").
TarvoFocusable {
    id: pill

    property string label: ""

    borderRadius: 24
    implicitWidth: caption.implicitWidth + 48
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: pill.label

    Rectangle {
        implicitWidth: pill.implicitWidth
        implicitHeight: pill.implicitHeight
        radius: 24
        color: TarvoColors.accent
        StyledText {
            id: caption
            anchors.centerIn: parent
            text: pill.label
            textStyle: TarvoType.bodyLarge
            font.bold: true
            color: TarvoColors.onAccent
        }
    }
}
