import QtQuick
import TarvoTV

// One row of the selector's pop-up: a leading icon (or a playlist's mark), the label and a
// check when selected. Selected rows take focus when the pop-up opens.
TarvoFocusable {
    id: root
    property string iconName: ""
    property string markId: ""
    property bool useMark: false
    property string label: ""
    property bool selected: false

    autofocus: selected
    glow: false
    showRing: true
    implicitHeight: row.implicitHeight + 24

    Item {
        width: root.width
        implicitHeight: row.implicitHeight + 24
        Row {
            id: row
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            spacing: TarvoSpacing.md
            Item {
                width: 21
                height: 21
                anchors.verticalCenter: parent.verticalCenter
                TarvoIcon {
                    anchors.centerIn: parent
                    visible: !root.useMark
                    name: root.iconName
                    size: 16
                    color: root.selected ? TarvoColors.accent : TarvoColors.textSecondary
                }
                PlaylistMark {
                    anchors.centerIn: parent
                    visible: root.useMark
                    playlistId: root.markId
                    size: 13
                }
            }
            StyledText {
                objectName: "rowLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 21 - 12 - (root.selected ? 18 + 12 : 0)
                textStyle: TarvoType.bodyMedium
                font.weight: root.selected ? Font.Bold : Font.Normal
                color: root.selected ? "white" : TarvoColors.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.label
            }
            TarvoIcon {
                objectName: "rowCheck"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.selected
                name: "check"
                size: 18
                color: TarvoColors.accent
            }
        }
    }
}
