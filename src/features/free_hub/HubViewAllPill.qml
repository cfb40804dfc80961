import QtQuick
import TarvoTV

// The ringed "View all N" pill with a chevron at the end of a row's header (a collection's, a
// camera rail's); the chevron turns with the layout's direction.
TarvoFocusable {
    id: pill

    property string label: ""

    borderRadius: 18
    width: labelRow.implicitWidth + 24
    height: 36
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: TarvoColors.bgSecondary
        border.width: 1
        border.color: TarvoColors.bgTertiary
        Row {
            id: labelRow
            anchors.centerIn: parent
            spacing: 4
            StyledText {
                text: pill.label
                textStyle: TarvoType.bodyMedium
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            TarvoIcon {
                name: "chevron_right"
                size: 18
                anchors.verticalCenter: parent.verticalCenter
                mirrorsRightToLeft: true
            }
        }
    }
}
