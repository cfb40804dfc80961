import QtQuick
import TarvoTV

// A chip of the search screen (a tab or a genre): a white 3 px border while focused.
TarvoFocusable {
    id: chip

    property string label: ""
    property bool selected: false

    borderRadius: TarvoRadii.pill
    showRing: false
    glow: false
    implicitHeight: 40

    Rectangle {
        implicitWidth: text.implicitWidth + 2 * TarvoSpacing.md
        implicitHeight: chip.implicitHeight
        width: parent.width
        height: parent.height
        radius: TarvoRadii.pill
        color: chip.selected ? TarvoColors.accentMuted : TarvoColors.bgSecondary
        border.width: chip.focused ? 3 : 0
        border.color: "white"
        StyledText {
            id: text
            objectName: "searchChipText"
            anchors.centerIn: parent
            text: chip.label
            textStyle: TarvoType.bodyMedium
            color: chip.selected ? "white" : TarvoColors.textSecondary
        }
    }
}
