import QtQuick
import TarvoTV

// A pill of the clip page's transport row: an icon and an optional label; highlighted on the
// accent colour.
TarvoFocusable {
    id: button

    property string icon: ""
    property string label: ""
    property bool highlighted: false
    property bool wide: false

    width: row.implicitWidth + (wide ? 40 : 24)
    height: 44
    borderRadius: 22
    Accessible.role: Accessible.Button
    Accessible.name: label !== "" ? label : icon

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.highlighted ? TarvoColors.accent : TarvoColors.bgSecondary
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            TarvoIcon {
                name: button.icon
                size: 20
                color: button.highlighted ? TarvoColors.onAccent : "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                visible: button.label !== ""
                text: button.label
                textStyle: TarvoType.bodyMedium
                color: button.highlighted ? TarvoColors.onAccent : "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
