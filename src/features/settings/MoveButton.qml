import QtQuick
import TarvoTV

// An arrow of the home layout rows. One that has no move to make is a plain dimmed arrow that
// takes no focus, so the keys pass over it.
TarvoFocusable {
    id: button

    property string icon: "arrow_upward"
    property string tip: ""
    property bool active: true

    signal triggered()

    width: 44
    height: 44
    enabled: button.active
    borderRadius: 22
    onSelect: button.triggered()

    Item {
        width: 44
        height: 44
        TarvoIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 24
            color: button.active ? "white" : TarvoColors.textTertiary
        }
    }
    // The tooltip: shown while the pointer rests on an arrow that can move.
    Rectangle {
        objectName: "moveTip"
        visible: button.active && button.hovered && button.tip !== ""
        anchors.bottom: parent.top
        anchors.bottomMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        width: tipText.implicitWidth + 2 * TarvoSpacing.sm
        height: tipText.implicitHeight + TarvoSpacing.xs * 2
        radius: 4
        color: TarvoColors.bgTertiary
        z: 2
        StyledText {
            id: tipText
            anchors.centerIn: parent
            text: button.tip
            textStyle: TarvoType.labelSmall
        }
    }
}
