import QtQuick
import TarvoTV

// A button of the bulk bars: an icon and a one-line label on a tinted box. A button that cannot
// act now is dimmed and does nothing, but still takes the focus so the bar's layout never
// swallows it from the keys.
TarvoFocusable {
    id: button

    property string icon: ""
    property string label: ""
    property bool active: true

    signal triggered()

    borderRadius: 8
    onSelect: if (button.active) button.triggered()
    implicitHeight: 48

    Rectangle {
        width: button.width
        height: button.height
        radius: 8
        color: TarvoColors.bgTertiary
        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * TarvoSpacing.md)
            spacing: TarvoSpacing.sm
            TarvoIcon {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 20
                color: button.active ? "white" : TarvoColors.textTertiary
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.width - glyph.width - 3 * TarvoSpacing.md)
                text: button.label
                textStyle: TarvoType.bodyMedium
                color: button.active ? "white" : TarvoColors.textTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
