import QtQuick
import TarvoTV

// The red tag beside live programmes and channels.
Rectangle {
    id: badge
    property string label: Strings.tr("live_badge", Strings.revision)
    color: TarvoColors.withAlpha(TarvoColors.error, 0.18)
    radius: TarvoRadii.chip
    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight
    Row {
        id: row
        anchors.centerIn: parent
        spacing: TarvoSpacing.xs
        Rectangle { width: 6; height: 6; radius: 3; color: TarvoColors.error; anchors.verticalCenter: parent.verticalCenter }
        StyledText {
            objectName: "liveBadgeText"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.labelSmall
            color: TarvoColors.error
            text: badge.label.toUpperCase()
        }
    }
}
