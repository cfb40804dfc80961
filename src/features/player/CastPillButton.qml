import QtQuick
import TarvoTV

// A pill button of the cast sheet: an icon and a label.
TarvoFocusable {
    id: root
    property string iconName: ""
    property string label: ""
    property color fill: TarvoColors.bgTertiary

    borderRadius: TarvoRadii.pill
    implicitWidth: row.implicitWidth + 48
    implicitHeight: row.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.pill
        color: root.fill
        Row {
            id: row
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 20
                color: "white"
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                font.weight: Font.DemiBold
                text: root.label
            }
        }
    }
}
