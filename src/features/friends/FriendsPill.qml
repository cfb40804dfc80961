import QtQuick
import TarvoTV

// A pill button of the friends pages: an optional icon and a bold label. `primary` fills it with
// the accent, `danger` draws icon and label in red; the rest sit on the tertiary background.
TarvoFocusable {
    id: pill

    property string icon: ""
    property string label: ""
    property bool primary: false
    property bool danger: false
    property bool secondary: false
    property bool busy: false

    borderRadius: TarvoRadii.pill
    implicitHeight: 40
    implicitWidth: face.implicitWidth

    Rectangle {
        id: face
        width: pill.width
        height: pill.height
        implicitWidth: Math.max(row.implicitWidth, 24) + 2 * TarvoSpacing.lg
        radius: TarvoRadii.pill
        color: pill.primary ? TarvoColors.accent : TarvoColors.bgTertiary
        Row {
            id: row
            anchors.centerIn: parent
            spacing: TarvoSpacing.xs
            visible: !pill.busy
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: pill.icon !== ""
                name: pill.icon
                size: 18
                color: pill.danger ? TarvoColors.error : (pill.primary ? TarvoColors.onAccent : "white")
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                visible: pill.label !== ""
                text: pill.label
                textFormat: Text.PlainText
                textStyle: TarvoType.bodyMedium
                font.bold: true
                color: pill.danger ? TarvoColors.error
                                   : (pill.primary ? TarvoColors.onAccent : (pill.secondary ? TarvoColors.textSecondary : "white"))
            }
        }
        ManageSpinner {
            anchors.centerIn: parent
            visible: pill.busy
            scale: 0.5
        }
    }
}
