import QtQuick
import TarvoTV

// The one-line button over the standalone guide's grid: a globe, the chosen group's name and a
// drop-down arrow. Selecting it opens the category picker; it never takes the focus by itself.
TarvoFocusable {
    id: bar
    objectName: "guideBar"

    property string label: ""

    signal tapped()

    borderRadius: TarvoRadii.card
    onSelect: bar.tapped()

    Item {
        implicitWidth: row.implicitWidth + 2 * TarvoSpacing.md
        implicitHeight: 40
        Row {
            id: row
            x: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            spacing: TarvoSpacing.sm
            TarvoIcon { name: "public"; size: 18; color: TarvoColors.accent; anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                objectName: "guideBarLabel"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyLarge
                color: "white"
                textFormat: Text.PlainText
                text: bar.label
            }
            TarvoIcon { name: "arrow_drop_down"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
