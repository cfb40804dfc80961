import QtQuick
import TarvoTV

// One row of the add-to-group sheet: an icon and a label.
TarvoFocusable {
    id: row

    property string label: ""
    property string icon: ""

    borderRadius: 8
    insets: 4
    KeyNavigation.down: null

    Item {
        implicitWidth: row.width
        implicitHeight: 56
        TarvoIcon {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            size: 24
            color: row.focused ? TarvoColors.accent : "white"
        }
        StyledText {
            anchors.left: glyph.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyLarge
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
}
