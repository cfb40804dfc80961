import QtQuick
import TarvoTV

// A pill button of the player's cards: an 18 px icon and a label; filled in the accent colour
// for the main action, else outlined in it.
TarvoFocusable {
    id: root
    property string iconName: ""
    property string label: ""
    property bool filled: false

    readonly property color ink: filled ? TarvoColors.onAccent : TarvoColors.accent

    borderRadius: TarvoRadii.pill
    showRing: true
    insets: 3

    Rectangle {
        implicitWidth: row.implicitWidth + 40
        implicitHeight: row.implicitHeight + 24
        radius: TarvoRadii.pill
        color: root.filled ? TarvoColors.accent : "transparent"
        border.width: root.filled ? 0 : 1.5
        border.color: TarvoColors.accent

        Row {
            id: row
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 18
                color: root.ink
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                font.weight: Font.DemiBold
                color: root.ink
                text: root.label
            }
        }
    }
}
