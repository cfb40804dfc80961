import QtQuick
import TarvoTV

// A pill of the channel column's bars (and the preview pane's guide pill): an icon and a
// one-line label, at most 190 px wide.
TarvoFocusable {
    id: pill
    property string icon: ""
    property string label: ""
    property bool selected: false

    width: Math.min(190, content.implicitWidth + 2 * TarvoSpacing.md)
    height: 36
    borderRadius: 18

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: pill.selected ? TarvoColors.accent : TarvoColors.bgSecondary
        border.width: 1
        border.color: pill.selected ? TarvoColors.accent : TarvoColors.bgTertiary
        Row {
            id: content
            anchors.centerIn: parent
            width: Math.min(implicitWidth, pill.width - 2 * TarvoSpacing.md)
            spacing: TarvoSpacing.xs
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                size: 18
                color: pill.selected ? TarvoColors.onAccent : TarvoColors.accent
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 190 - 2 * TarvoSpacing.md - 18 - TarvoSpacing.xs)
                elide: Text.ElideRight
                textStyle: TarvoType.bodySmall
                font.weight: pill.selected ? Font.Bold : Font.Medium
                color: pill.selected ? TarvoColors.onAccent : "white"
                text: pill.label
            }
        }
    }
}
