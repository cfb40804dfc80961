import QtQuick
import TarvoTV

// One 48 px row of the channel column: the playlist mark (with two or more playlists), the
// channel name, the attribution of a shared channel and the catch-up mark. Selected rows are
// tinted; a row whose provider line recordings have used up shows a red bar and a muted name.
TarvoFocusable {
    id: row

    required property int index
    required property string identity
    required property string name
    required property bool selected
    required property bool contended
    required property string dotColour
    required property string dotIcon
    required property bool archive
    required property string attribution
    property bool lastRow: false

    signal tapped(int row)
    signal longPressed(int row)
    signal focusMoved(int row, bool on)
    signal upFromFirst()
    signal leftPressed()
    signal rightPressed()

    objectName: "liveRow_" + identity
    // A recycled row waits out of sight; hidden, the arrows and focus restores never land on it.
    ListView.onPooled: row.visible = false
    ListView.onReused: row.visible = true
    height: 48
    borderRadius: 0
    onSelect: row.tapped(row.index)
    onMoreOptions: row.longPressed(row.index)
    onFocusedChanged: row.focusMoved(row.index, row.focused)
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Down && row.lastRow) {
            event.accepted = true
        } else if (event.key === Qt.Key_Up && row.index === 0) {
            event.accepted = true
            if (!event.isAutoRepeat) row.upFromFirst()
        } else if (event.key === Qt.Key_Left) {
            event.accepted = true
            if (!event.isAutoRepeat) row.leftPressed()
        } else if (event.key === Qt.Key_Right && !event.isAutoRepeat) {
            row.rightPressed()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: row.selected ? Qt.alpha(TarvoColors.accent, 0.3) : "transparent"
        Rectangle {
            objectName: "liveRowBar"
            anchors.left: parent.left
            width: 4
            height: parent.height
            visible: row.contended || row.selected
            color: row.contended ? TarvoColors.error : TarvoColors.accent
        }
        Row {
            anchors.fill: parent
            anchors.leftMargin: TarvoSpacing.md
            anchors.rightMargin: TarvoSpacing.md
            spacing: TarvoSpacing.sm
            Item {
                visible: row.dotColour !== ""
                width: visible ? 18 : 0
                height: parent.height
                opacity: row.contended ? 0.35 : 1
                TarvoIcon {
                    anchors.centerIn: parent
                    visible: row.dotIcon !== ""
                    name: row.dotIcon
                    size: 16
                    color: row.dotColour
                }
                Rectangle {
                    anchors.centerIn: parent
                    visible: row.dotIcon === ""
                    width: 8
                    height: 8
                    radius: 4
                    color: row.dotColour
                }
            }
            ScrollingText {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                readonly property real free: parent.width - (row.dotColour !== "" ? 18 + parent.spacing : 0)
                                             - (row.archive ? 18 + parent.spacing : 0)
                width: row.attribution !== "" ? free * 0.6 - parent.spacing : free
                textStyle: TarvoType.bodyLarge
                color: row.contended ? TarvoColors.textTertiary : (row.selected ? "white" : TarvoColors.textSecondary)
                text: row.name
            }
            ScrollingText {
                visible: row.attribution !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? title.free * 0.4 : 0
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                text: row.attribution
            }
            TarvoIcon {
                visible: row.archive
                anchors.verticalCenter: parent.verticalCenter
                name: "history"
                size: 18
                color: TarvoColors.textTertiary
            }
        }
    }
}
