import QtQuick
import TarvoTV
import TarvoTV.Settings

// One belt of the home layout page: its name, the arrows that move it and its switch.
Item {
    id: row

    property string label: ""
    property bool shown: true
    property bool canUp: true
    property bool canDown: true
    property bool first: false
    readonly property Item upButton: up
    readonly property Item downButton: down

    signal movedUp()
    signal movedDown()
    signal toggled(bool on)

    width: parent ? parent.width : 480
    height: 56

    StyledText {
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.lg
        anchors.right: up.left
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        text: row.label
        textStyle: TarvoType.titleMedium
        color: row.shown ? "white" : TarvoColors.textTertiary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    MoveButton {
        id: up
        objectName: "beltUp"
        anchors.right: down.left
        anchors.verticalCenter: parent.verticalCenter
        icon: "arrow_upward"
        active: row.canUp
        tip: Strings.tr("move_up", Strings.revision)
        onTriggered: row.movedUp()
    }
    MoveButton {
        id: down
        objectName: "beltDown"
        anchors.right: toggle.left
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        icon: "arrow_downward"
        active: row.canDown
        autofocus: row.first
        tip: Strings.tr("move_down", Strings.revision)
        onTriggered: row.movedDown()
    }
    SwitchArea {
        id: toggle
        objectName: "beltSwitch"
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        checked: row.shown
        onFlipped: (on) => row.toggled(on)
    }
}
