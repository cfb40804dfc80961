import QtQuick
import TarvoTV

// One chip of the live category strip: 36 px high, rounded, an optional icon (larger when it
// stands alone), the label unless the chip is icon-only, and a count pill when the count is
// above 0. A selected chip is filled with the accent colour and its label is bold.
TarvoFocusable {
    id: chip

    property string chipLabel: ""
    property string chipIcon: ""
    property int chipCount: 0
    property bool chipSelected: false

    readonly property bool iconOnly: chipLabel.length === 0
    readonly property color ink: chipSelected ? TarvoColors.onAccent : "white"

    borderRadius: 20
    glow: false
    implicitHeight: 36

    Rectangle {
        implicitWidth: content.implicitWidth + 2 * TarvoSpacing.md
        implicitHeight: 36
        width: parent.width
        height: parent.height
        radius: 20
        color: chip.chipSelected ? TarvoColors.accent : TarvoColors.bgSecondary
        border.width: 1
        border.color: chip.chipSelected ? TarvoColors.accent : TarvoColors.bgTertiary

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            TarvoIcon {
                visible: chip.chipIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: chip.chipIcon
                size: chip.iconOnly ? 18 : 15
                color: chip.ink
            }
            StyledText {
                objectName: "chipLabel"
                visible: !chip.iconOnly
                height: 36
                verticalAlignment: Text.AlignVCenter
                textStyle: TarvoType.bodyMedium
                font.weight: chip.chipSelected ? Font.Bold : Font.Normal
                color: chip.ink
                maximumLineCount: 1
                text: chip.chipLabel
            }
            Rectangle {
                objectName: "chipCount"
                visible: chip.chipCount > 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(height, countText.implicitWidth + 2 * TarvoSpacing.xs + 2)
                height: 18
                radius: height / 2
                color: chip.chipSelected ? TarvoColors.onAccent : TarvoColors.accent
                StyledText {
                    id: countText
                    anchors.centerIn: parent
                    textStyle: TarvoType.labelSmall
                    font.weight: Font.Bold
                    color: chip.chipSelected ? TarvoColors.accent : TarvoColors.onAccent
                    text: String(chip.chipCount)
                }
            }
        }
    }
}
