import QtQuick
import TarvoTV

// A pill button of the empty states: an icon (or a spinner while busy) and a label.
TarvoFocusable {
    id: root
    property string iconName: ""
    property string label: ""
    property bool busy: false

    borderRadius: TarvoRadii.pill
    glow: false
    showRing: true

    Rectangle {
        implicitWidth: row.implicitWidth + 48
        implicitHeight: row.implicitHeight + 24
        radius: TarvoRadii.pill
        color: TarvoColors.bgSecondary

        Row {
            id: row
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            Item {
                width: root.busy ? 16 : 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                TarvoIcon {
                    anchors.centerIn: parent
                    visible: !root.busy
                    name: root.iconName
                    size: 20
                }
                // A 2 px arc turning while the work runs.
                Rectangle {
                    objectName: "busySpinner"
                    anchors.centerIn: parent
                    visible: root.busy
                    width: 16; height: 16; radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: "white"
                    Rectangle { width: 6; height: 6; color: TarvoColors.bgSecondary; anchors.right: parent.right; anchors.top: parent.top }
                    RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: root.busy }
                }
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                font.weight: Font.DemiBold
                color: "white"
                text: root.label
            }
        }
    }
}
