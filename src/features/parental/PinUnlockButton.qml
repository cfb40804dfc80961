import QtQuick
import QtQuick.Controls.Basic as Basic
import TarvoTV

// The sheet's filled Unlock button; a small white ring replaces the label while a check runs.
TarvoFocusable {
    id: btn

    property string label: ""
    property bool ready: true
    property bool busy: false

    signal pressed()

    borderRadius: TarvoRadii.pill
    showRing: false
    glow: false
    opacity: btn.ready || btn.busy ? 1 : 0.5
    onSelect: if (btn.ready) btn.pressed()

    Rectangle {
        objectName: "pinUnlockPill"
        implicitWidth: Math.max(200, text.implicitWidth + 48)
        implicitHeight: text.implicitHeight + 24
        radius: TarvoRadii.pill
        color: TarvoColors.accent
        border.width: btn.focused ? 3 : 0
        border.color: "white"
        StyledText {
            id: text
            anchors.centerIn: parent
            visible: !btn.busy
            text: btn.label
            textStyle: TarvoType.titleMedium
            font.weight: 700
            color: TarvoColors.onAccent
        }
        Basic.BusyIndicator {
            objectName: "pinUnlockBusy"
            anchors.centerIn: parent
            visible: btn.busy
            running: visible
            width: 20
            height: 20
        }
    }
}
