import QtQuick
import TarvoTV

// The trivia pages' full-width buttons: the main one on the accent colour (muted and not
// focusable while disabled), the plain one as secondary text.
TarvoFocusable {
    id: button

    property string label: ""
    property bool primary: true
    property bool available: true

    signal triggered()

    borderRadius: 12
    implicitHeight: 52
    Accessible.role: Accessible.Button
    Accessible.name: button.label
    onSelect: if (button.available) button.triggered()

    Rectangle {
        implicitWidth: 200
        implicitHeight: button.implicitHeight
        width: parent.width
        radius: 12
        color: button.primary ? (button.available ? TarvoColors.accent : TarvoColors.accentMuted) : "transparent"
        opacity: button.primary && !button.available ? 0.6 : 1
        StyledText {
            anchors.centerIn: parent
            text: button.label
            textStyle: TarvoType.titleMedium
            font.weight: Font.DemiBold
            color: button.primary ? TarvoColors.onAccent : TarvoColors.textSecondary
        }
    }
}
