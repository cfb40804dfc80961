import QtQuick
import TarvoTV
import TarvoTV.Settings

// One category of a visibility page: the name (selecting it runs `opened`), the two arrows that
// move it (absent when the list has one row) and its switch.
Item {
    id: row

    property string name: ""
    property bool shown: true
    property string subtitle: ""
    property bool first: false
    property bool last: false
    property bool canMove: true
    property bool autofocusName: false
    readonly property Item nameArea: title

    signal opened()
    signal toggled(bool on)
    signal movedUp()
    signal movedDown()

    width: parent ? parent.width : 480
    height: Math.max(56, title.implicitHeight)

    TarvoFocusable {
        id: title
        objectName: "categoryName"
        anchors.left: parent.left
        anchors.right: arrows.left
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        borderRadius: 8
        autofocus: row.autofocusName
        onSelect: row.opened()
        Column {
            width: title.width
            topPadding: TarvoSpacing.sm
            bottomPadding: TarvoSpacing.sm
            StyledText {
                x: TarvoSpacing.lg
                width: parent.width - 2 * TarvoSpacing.lg
                horizontalAlignment: Text.AlignLeft
                text: row.name
                textFormat: Text.PlainText
                textStyle: TarvoType.titleMedium
                color: row.shown ? "white" : TarvoColors.textTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            StyledText {
                x: TarvoSpacing.lg
                width: parent.width - 2 * TarvoSpacing.lg
                horizontalAlignment: Text.AlignLeft
                text: row.subtitle
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Row {
        id: arrows
        anchors.right: toggle.left
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        visible: row.canMove
        width: row.canMove ? implicitWidth : 0
        ReorderButton {
            objectName: "categoryUp"
            icon: "arrow_upward"
            active: !row.first
            onTriggered: row.movedUp()
        }
        ReorderButton {
            objectName: "categoryDown"
            icon: "arrow_downward"
            active: !row.last
            onTriggered: row.movedDown()
        }
    }
    SwitchArea {
        id: toggle
        objectName: "categorySwitch"
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        checked: row.shown
        onFlipped: (on) => row.toggled(on)
    }
}
