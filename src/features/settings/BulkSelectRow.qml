import QtQuick
import TarvoTV

// A row of a list in multi-select mode: a tick box and the name; selecting it ticks or unticks.
// Left, pressed or held, jumps back to the bar's Hide button, whatever stands beside the row.
TarvoFocusable {
    id: row

    property string name: ""
    property bool selected: false

    signal toggled()
    signal jumpBack()

    width: parent ? parent.width : implicitWidth
    borderRadius: 8
    onSelect: row.toggled()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left) {
            event.accepted = true
            row.jumpBack()
        }
    }

    Item {
        width: row.width
        implicitWidth: 480
        implicitHeight: 52
        TarvoIcon {
            id: box
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            name: row.selected ? "check_box" : "check_box_outline_blank"
            color: row.selected ? TarvoColors.accent : TarvoColors.textTertiary
        }
        StyledText {
            anchors.left: box.right
            anchors.leftMargin: TarvoSpacing.lg
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            text: row.name
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyLarge
            color: row.selected ? "white" : TarvoColors.textTertiary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
