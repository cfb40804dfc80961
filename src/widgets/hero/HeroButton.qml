import QtQuick
import TarvoTV

// The pill of the hero's watch, more-info, my-list and live actions. Without an action it is
// drawn but takes neither focus nor taps.
TarvoFocusable {
    id: button

    property string icon: ""
    property string label: ""
    property bool primary: false
    // function() or null (the slide offers no such button).
    property var action: null
    property bool compact: false
    property real minimumWidth: compact ? 132 : 160

    readonly property bool pressable: typeof action === "function"

    enabled: pressable
    borderRadius: TarvoRadii.pill
    showRing: true
    glow: false
    onSelect: if (pressable) action() // qmllint disable type

    Rectangle {
        id: pill
        implicitWidth: Math.max(button.minimumWidth, row.implicitWidth + 24)
        implicitHeight: row.implicitHeight + 16
        radius: TarvoRadii.pill
        color: button.primary ? TarvoColors.accent : TarvoColors.fillOnArt
        border.width: button.primary ? 0 : 1
        border.color: Qt.rgba(1, 1, 1, 0.3)
        Behavior on color { ColorAnimation { duration: 200 } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: button.compact ? 4 : 8
            KitGlyph {
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: button.compact ? 16 : 18
                color: button.primary ? TarvoColors.onAccent : "white"
            }
            StyledText {
                objectName: "heroButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                textStyle: button.compact ? TarvoType.bodyMedium : TarvoType.titleMedium
                font.pixelSize: button.compact ? TarvoType.bodyMedium.pixelSize : 15
                font.weight: 600
                color: button.primary ? TarvoColors.onAccent : "white"
            }
        }
    }
}
