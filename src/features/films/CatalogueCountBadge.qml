import QtQuick
import TarvoTV

// The pill after the catalogue heading: how many titles, and how far the counting got.
Rectangle {
    id: badge

    property string number: ""
    property string percent: ""

    implicitWidth: row.implicitWidth + 2 * TarvoSpacing.sm
    implicitHeight: row.implicitHeight + TarvoSpacing.xs
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: TarvoColors.withAlpha(TarvoColors.accent, percent === "" ? 0.16 : 0.10)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        StyledText {
            objectName: "badgeNumber"
            visible: badge.number !== ""
            text: badge.number
            textStyle: TarvoType.bodyMedium
            font.weight: Font.Bold
            color: TarvoColors.accent
        }
        StyledText {
            objectName: "badgePercent"
            visible: badge.percent !== ""
            text: badge.percent
            textStyle: TarvoType.bodySmall
            font.weight: Font.DemiBold
            color: TarvoColors.withAlpha(TarvoColors.accent, 0.62)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
