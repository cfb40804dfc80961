import QtQuick
import TarvoTV

// The Daily Dose's pill buttons: an icon in the pane's colour and a white label.
TarvoFocusable {
    id: button

    property string label: ""
    property string icon: ""
    property color tint: TarvoColors.accent
    property real focusedFill: 0.22
    property real restFill: 0.12

    showRing: false
    borderRadius: 24
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: button.label

    Rectangle {
        implicitWidth: row.implicitWidth + 36
        implicitHeight: button.implicitHeight
        radius: 24
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.focused ? button.focusedFill : button.restFill)
        border.width: button.focused ? 3 : 0.6
        border.color: button.focused ? button.tint : TarvoColors.bgTertiary
        Behavior on color { ColorAnimation { duration: 120 } }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            TarvoIcon { name: button.icon; size: 20; color: button.tint; anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                textStyle: TarvoType.bodyMedium
                color: "white"
            }
        }
    }
}
