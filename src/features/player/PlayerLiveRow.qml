import QtQuick
import TarvoTV

// The first row of a live channel's bottom bar: the channel's programme strip where one is
// placed in `stripSlot`, else the LIVE badge and "Live".
Item {
    id: row
    // The programme strip's component, none until a schedule is shown.
    property Component strip: null
    readonly property Item stripItem: slot.item as Item

    implicitHeight: stripItem ? stripItem.implicitHeight + 8 : plain.implicitHeight + 12

    Loader {
        id: slot
        objectName: "liveStripSlot"
        anchors.fill: parent
        anchors.margins: TarvoSpacing.xs
        sourceComponent: row.strip
    }
    Row {
        id: plain
        objectName: "liveRowPlain"
        visible: !slot.item
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.xs
        anchors.verticalCenter: parent.verticalCenter
        spacing: TarvoSpacing.sm
        LiveBadge { anchors.verticalCenter: parent.verticalCenter }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.bodyMedium
            color: "white"
            text: Strings.tr("live") // qmllint disable type
        }
    }
}
