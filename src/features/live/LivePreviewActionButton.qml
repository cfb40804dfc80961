import QtQuick
import TarvoTV

// A round button of the preview's action row: 44 wide with a 22 icon and a tooltip on hover or
// focus. Without an action it is drawn at half opacity and takes no focus.
TarvoFocusable {
    id: button
    property string icon: ""
    property string tooltip: ""
    property bool hasAction: true
    property color fill: Qt.rgba(0, 0, 0, 0.55)
    property color iconColor: "white"
    // The last button of the row keeps its tooltip inside the picture.
    property bool tooltipAtEnd: false

    // Down from the row goes to the info block.
    signal downPressed()

    Keys.onDownPressed: (e) => { e.accepted = true; button.downPressed() }

    width: 44
    height: 44
    borderRadius: 22
    enabled: hasAction
    opacity: hasAction ? 1 : 0.5
    activeFocusOnTab: hasAction

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: button.fill
        TarvoIcon { anchors.centerIn: parent; name: button.icon; size: 22; color: button.iconColor }
    }
    Rectangle {
        objectName: "livePreviewTooltip"
        visible: button.hasAction && (button.hovered || button.focused) && button.tooltip !== ""
        anchors.bottom: parent.top
        anchors.bottomMargin: 6
        anchors.horizontalCenter: button.tooltipAtEnd ? undefined : parent.horizontalCenter
        anchors.right: button.tooltipAtEnd ? parent.right : undefined
        width: tip.implicitWidth + 16
        height: 26
        radius: 6
        color: TarvoColors.bgTertiary
        StyledText {
            id: tip
            anchors.centerIn: parent
            textStyle: TarvoType.labelSmall
            color: "white"
            text: button.tooltip
        }
    }
}
