import QtQuick
import TarvoTV

// One section of the top navigation: icon and label in a pill that shows selection and focus.
TarvoFocusable {
    id: tab
    property string label: ""
    property string icon: ""
    property bool selected: false

    readonly property color fill: focused ? TarvoColors.accent
                                  : selected ? TarvoColors.withAlpha(TarvoColors.accent, 0.28)
                                  : "transparent"
    readonly property color ink: focused ? TarvoColors.onAccent : selected ? "white" : TarvoColors.textSecondary
    readonly property color edge: focused ? "white"
                                  : selected ? TarvoColors.withAlpha(TarvoColors.accentHover, 0.7)
                                  : "transparent"

    borderRadius: TarvoRadii.pill
    showRing: false
    glow: false

    Item {
        implicitWidth: content.implicitWidth + 28
        implicitHeight: content.implicitHeight + 20

        // A soft halo in place of a blurred glow.
        Rectangle {
            anchors.fill: pill
            anchors.margins: -3
            radius: 27
            color: "transparent"
            border.width: 3
            border.color: TarvoColors.withAlpha(TarvoColors.accentHover, 0.45)
            visible: tab.focused || tab.selected
        }
        Rectangle {
            id: pill
            objectName: "navTabPill"
            anchors.fill: parent
            radius: TarvoRadii.pill
            color: tab.fill
            border.width: 2
            border.color: tab.edge
            Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
        }
        Row {
            id: content
            anchors.centerIn: parent
            spacing: TarvoSpacing.sm
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: tab.icon
                size: 20
                color: tab.ink
            }
            StyledText {
                objectName: "navTabLabel"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.titleMedium
                font.weight: tab.selected || tab.focused ? 700 : 500
                color: tab.ink
                text: tab.label
            }
        }
    }
}
