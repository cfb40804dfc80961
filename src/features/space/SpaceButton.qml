import QtQuick
import TarvoTV

// A filled button of the space panels ("Read more", "Try again").
TarvoFocusable {
    id: button
    property string textKey: ""
    property bool chevron: false
    width: row.implicitWidth + 48
    height: row.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: TarvoColors.accent
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            StyledText { text: Strings.tr(button.textKey, Strings.revision); textStyle: TarvoType.titleMedium; color: TarvoColors.onAccent }
            TarvoIcon { visible: button.chevron; anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 18; color: TarvoColors.onAccent }
        }
    }
}
