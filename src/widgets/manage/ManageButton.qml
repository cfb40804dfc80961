import QtQuick
import TarvoTV

// The 40 px pill of the manage pages: an icon, optionally a label. A button that cannot be pressed
// still takes the focus, so the arrows go on from it; selecting it then does nothing.
TarvoFocusable {
    id: button

    enum Style { Normal, Primary, Danger, Ghost }

    property string icon: ""
    property string label: ""
    property string tooltip: ""
    // Named apart from Item.enabled, which would also refuse the focus.
    property bool pressable: true
    // An arrow that points where the reading starts turns round right to left.
    property bool mirrorIcon: false
    property int buttonStyle: ManageButton.Style.Normal

    readonly property bool lit: button.focused
                                && (button.pressable || button.buttonStyle === ManageButton.Style.Ghost)
    readonly property color face: {
        switch (button.buttonStyle) {
        case ManageButton.Style.Primary: return TarvoColors.accent
        case ManageButton.Style.Danger: return button.lit ? TarvoColors.error : TarvoColors.bgTertiary
        case ManageButton.Style.Ghost: return button.lit ? TarvoColors.accent : "transparent"
        default: return button.lit ? TarvoColors.accent : TarvoColors.bgTertiary
        }
    }
    readonly property color ink: {
        if (!button.pressable) return TarvoColors.withAlpha(TarvoColors.textTertiary, 0.45)
        switch (button.buttonStyle) {
        case ManageButton.Style.Primary: return TarvoColors.onAccent
        case ManageButton.Style.Danger: return button.lit ? "white" : TarvoColors.error
        default: return button.lit ? TarvoColors.onAccent : "white"
        }
    }

    signal pressed()

    borderRadius: height / 2
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: button.tooltip !== "" ? button.tooltip : button.label
    Accessible.description: button.pressable ? "" : "disabled"
    onSelect: if (button.pressable) button.pressed()

    Rectangle {
        id: pill
        implicitWidth: Math.max(40, button.label === "" ? 40 : content.implicitWidth + 28)
        implicitHeight: 40
        radius: 20
        color: button.face
        Behavior on color { ColorAnimation { duration: 120 } }

        // The accent glow and the white ring of the focused button follow its curved ends.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: height / 2
            color: "transparent"
            border.width: 4
            border.color: TarvoColors.withAlpha(TarvoColors.accent, 0.45)
            opacity: button.focused ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: "white"
            opacity: button.focused ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            TarvoIcon {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: button.label === "" ? 20 : 18
                color: button.ink
                mirrorsRightToLeft: button.mirrorIcon
            }
            StyledText {
                visible: button.label !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                textStyle: TarvoType.bodyMedium
                font.bold: true
                color: button.ink
            }
        }
    }
}
