import QtQuick
import TarvoTV

// One button of a title page: the large size of the action bar or the compact size of the
// extras row. Without an action it is drawn half-transparent and focus skips it. The 3 px around
// the box hold the focus frame.
TarvoFocusable {
    id: button

    property string icon: ""
    property string label: ""
    // function() or null
    property var action: null
    property bool active: false
    property bool primary: false
    property bool compact: false
    property bool iconOnly: false
    property string semanticLabel: ""
    property real minWidth: 0
    // The icon's colour while active (the accent unless given).
    property color activeColor: TarvoColors.accent

    readonly property bool pressable: typeof action === "function"

    enabled: pressable
    activeFocusOnTab: pressable
    opacity: pressable ? 1 : 0.5
    borderRadius: 11
    glow: false
    Accessible.role: Accessible.Button
    Accessible.name: semanticLabel !== "" ? semanticLabel : label
    onSelect: if (pressable) action() // qmllint disable type

    Item {
        implicitWidth: box.width + 6
        implicitHeight: box.height + 6

        Rectangle {
            id: box
            objectName: "detailActionBox"
            x: 3
            y: 3
            height: button.compact ? 38 : 44
            width: button.iconOnly ? height
                                   : Math.max(button.minWidth, Math.ceil(content.implicitWidth) + 2 * (button.compact ? 12 : 14) + 2)
            radius: 8
            border.width: 1
            border.color: button.primary ? "transparent" : Qt.rgba(1, 1, 1, 0.3)
            color: button.primary ? TarvoColors.accent
                                  : Qt.rgba(TarvoColors.bgPrimary.r, TarvoColors.bgPrimary.g, TarvoColors.bgPrimary.b, 0.55)

            Row {
                id: content
                anchors.centerIn: parent
                spacing: button.iconOnly ? 0 : (button.compact ? 6 : 8)
                KitGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    name: button.icon
                    size: button.compact ? 18 : 20
                    color: button.primary ? TarvoColors.onAccent : (button.active ? button.activeColor : "white")
                }
                StyledText {
                    objectName: "detailActionLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !button.iconOnly
                    text: button.label
                    textStyle: button.compact ? TarvoType.bodyMedium : TarvoType.titleMedium
                    font.weight: 600
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    color: button.primary ? TarvoColors.onAccent : "white"
                }
            }
        }
    }
}
