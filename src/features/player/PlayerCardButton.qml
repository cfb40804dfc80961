import QtQuick
import TarvoTV

// A button of the player's error card: an icon and a label on a pill, filled for the main action.
TarvoFocusable {
    id: root
    property string iconName: ""
    property string label: ""
    property bool filled: false

    borderRadius: TarvoRadii.pill
    showRing: true

    Rectangle {
        implicitWidth: row.implicitWidth + 48
        implicitHeight: row.implicitHeight + 24
        radius: TarvoRadii.pill
        color: root.filled ? TarvoColors.accent : TarvoColors.bgTertiary

        Row {
            id: row
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 20
                color: root.filled ? TarvoColors.onAccent : "white"
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                font.weight: Font.DemiBold
                color: root.filled ? TarvoColors.onAccent : "white"
                text: root.label
            }
        }
    }
}
