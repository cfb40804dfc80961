import QtQuick
import TarvoTV

// Previous or next chapter: a dark pill with an icon and its label; dimmed and out of the focus
// chain when there is no such chapter.
TarvoFocusable {
    id: nav

    property string icon: ""
    property string label: ""

    enabled: true
    activeFocusOnTab: enabled
    opacity: enabled ? 1 : 0.5
    borderRadius: 20
    implicitWidth: content.implicitWidth + 32
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: nav.label

    Rectangle {
        implicitWidth: nav.implicitWidth
        implicitHeight: nav.implicitHeight
        radius: 20
        color: TarvoColors.withAlpha(TarvoColors.shadow, 0.4)
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: nav.icon
                size: 18
                color: nav.enabled ? TarvoColors.textSecondary : TarvoColors.textTertiary
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: nav.label
                textStyle: TarvoType.bodyMedium
                color: nav.enabled ? TarvoColors.textSecondary : TarvoColors.textTertiary
            }
        }
    }
}
