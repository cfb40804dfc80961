import QtQuick
import TarvoTV

// One action row of the live tab's sheets: an icon and a label, with an optional second line.
TarvoFocusable {
    id: row
    property string icon: ""
    property color iconColour: TarvoColors.textSecondary
    property string label: ""
    property string subtitle: ""
    property color labelColour: "white"

    width: parent ? parent.width : 0
    height: subtitle !== "" ? 64 : 52
    opacity: enabled ? 1 : 0.4

    Row {
        anchors.fill: parent
        anchors.leftMargin: TarvoSpacing.lg
        anchors.rightMargin: TarvoSpacing.lg
        spacing: TarvoSpacing.md
        TarvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            color: row.iconColour
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24 - parent.spacing
            StyledText {
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: TarvoType.bodyLarge
                color: row.labelColour
                text: row.label
            }
            StyledText {
                visible: row.subtitle !== ""
                width: parent.width
                elide: Text.ElideRight
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                text: row.subtitle
            }
        }
    }
}
