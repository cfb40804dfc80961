import QtQuick
import TarvoTV

// The look the catalogue's header pills share: a focusable pill (corners of 24, a 4 px margin
// around it) holding an 18 px icon, 8 px of space and a label in the title style.
TarvoFocusable {
    id: pill

    property string icon: ""
    property string label: ""
    property color fill: TarvoColors.bgTertiary
    property color iconColor: TarvoColors.textSecondary
    property color labelColor: "white"

    borderRadius: 24
    insets: 4
    glow: false

    Rectangle {
        implicitWidth: content.implicitWidth + 2 * TarvoSpacing.lg
        implicitHeight: 44
        radius: 24
        color: pill.fill
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                size: 18
                color: pill.iconColor
            }
            StyledText {
                objectName: "pillLabel"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.titleMedium
                color: pill.labelColor
                text: pill.label
            }
        }
    }
}
