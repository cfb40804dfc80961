import QtQuick
import TarvoTV

// A rounded button with an icon and a label; red in the danger style.
TarvoFocusable {
    id: button

    property string icon: ""
    property string label: ""
    property bool danger: false
    readonly property color tone: danger ? TarvoColors.error : "white"

    borderRadius: TarvoRadii.pill

    Rectangle {
        implicitWidth: content.implicitWidth + 32
        implicitHeight: 44
        radius: TarvoRadii.pill
        color: button.focused ? (button.danger ? TarvoColors.error : TarvoColors.accent) : TarvoColors.bgTertiary
        Row {
            id: content
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 20
                color: button.focused ? "white" : button.tone
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                textStyle: TarvoType.bodyMedium
                color: button.focused ? "white" : button.tone
            }
        }
    }
}
