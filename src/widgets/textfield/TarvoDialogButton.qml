import QtQuick
import TarvoTV

// The button of dialogs and sheets: a label in a pill that fills with colour while focused;
// red when destructive.
TarvoFocusable {
    id: btn

    property string label: ""
    property bool destructive: false
    readonly property color tone: destructive ? TarvoColors.error : TarvoColors.accent

    signal pressed()

    borderRadius: TarvoRadii.pill
    showRing: false
    glow: false
    onSelect: pressed()

    Rectangle {
        id: pill
        objectName: "dialogButtonPill"
        implicitWidth: text.implicitWidth + 36
        implicitHeight: text.implicitHeight + 20
        radius: TarvoRadii.pill
        color: btn.focused ? btn.tone : "transparent"
        border.width: 1.5
        border.color: btn.focused ? btn.tone : "transparent"
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        StyledText {
            id: text
            objectName: "dialogButtonLabel"
            anchors.centerIn: parent
            text: btn.label
            textStyle: TarvoType.titleMedium
            font.weight: 700
            color: !btn.focused ? btn.tone : (btn.destructive ? "white" : TarvoColors.onAccent)
        }
    }
}
