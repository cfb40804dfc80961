import QtQuick
import TarvoTV

// A one-line search box for display: the text (bold) or the hint; with focus it is filled and
// ringed, and with text it offers "OK to edit".
Rectangle {
    id: row
    property string text: ""
    property string hint: ""
    property bool focused: false

    height: 38
    radius: 8
    color: focused ? TarvoColors.accent : Qt.rgba(1, 1, 1, 0.1)
    border.color: "white"
    border.width: focused ? 2 : 0
    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8
        TarvoIcon { anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: "white" }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26 - (editHint.visible ? editHint.width + 8 : 0)
            // On the reading side, a Latin query or hint too.
            horizontalAlignment: Text.AlignLeft
            textStyle: TarvoType.bodyMedium
            font.weight: row.text.length > 0 ? Font.Bold : Font.Normal
            color: row.text.length > 0 ? "white" : Qt.rgba(1, 1, 1, 0.6)
            elide: Text.ElideRight
            text: row.text.length > 0 ? row.text : row.hint
        }
        StyledText {
            id: editHint
            visible: row.focused && row.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.labelSmall
            color: "white"
            text: Strings.tr("guide_ok_to_edit", Strings.revision)
        }
    }
}
