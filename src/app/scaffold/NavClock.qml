import QtQuick
import TarvoTV
import TarvoTV.App

// Time and date of the navigation bars.
Item {
    id: clock
    objectName: "navClock"
    property real screenWidth: 0
    readonly property alias timeText: model.timeText
    readonly property alias dateText: model.dateText

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight

    NavClockModel {
        id: model
        screenWidth: clock.screenWidth
    }

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: TarvoSpacing.sm
        StyledText {
            objectName: "navClockTime"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.titleMedium
            font.weight: 700
            color: "white"
            text: model.timeText
        }
        StyledText {
            objectName: "navClockDate"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textSecondary
            text: model.dateText
        }
    }
}
