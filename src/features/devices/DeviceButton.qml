import QtQuick
import TarvoTV

// A rounded button of the linking pages: an optional icon and a label, filled with the accent
// (or a plain panel), dimmed while it cannot be used.
TarvoFocusable {
    id: button

    property string icon: ""
    property string label: ""
    property bool filled: false
    property bool usable: true
    property bool wide: false

    borderRadius: TarvoRadii.pill
    implicitWidth: wide ? 0 : face.implicitWidth
    implicitHeight: 48

    Rectangle {
        id: face
        width: button.width
        height: button.height
        implicitWidth: row.implicitWidth + 2 * TarvoSpacing.xl
        radius: TarvoRadii.pill
        color: button.filled ? (button.usable ? TarvoColors.accent : TarvoColors.bgTertiary) : TarvoColors.bgTertiary
        opacity: button.usable ? 1 : 0.6
        Row {
            id: row
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.icon !== ""
                name: button.icon
                size: 20
                color: "white"
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                textStyle: TarvoType.titleMedium
            }
        }
    }
}
