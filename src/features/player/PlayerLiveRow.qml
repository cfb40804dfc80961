import QtQuick
import TarvoTV
import TarvoTV.Player

// The first row of a live channel's bottom bar: the channel's programme strip where one is
// placed in `stripSlot`, else the LIVE badge and "Live".
Item {
    id: row
    // The programme strip's component, none until a schedule is shown.
    property Component strip: null
    // Without a component: the playing channel's programme strip, once it has programmes.
    property LiveEpgStrip stripModel: null
    property PlayerControlsState controls: null
    readonly property bool modelShown: strip === null && stripModel !== null && stripModel.count > 0
    readonly property Item stripItem: slot.item as Item

    onStripChanged: slot.update()
    onModelShownChanged: slot.update()

    implicitHeight: stripItem ? stripItem.implicitHeight + 8 : plain.implicitHeight + 12

    Loader {
        id: slot
        objectName: "liveStripSlot"
        anchors.fill: parent
        anchors.margins: TarvoSpacing.xs
        Component.onCompleted: update()
        function update() {
            if (row.strip) {
                sourceComponent = row.strip
            } else if (row.modelShown) {
                setSource("PlayerEpgStrip.qml", {model: row.stripModel, controls: row.controls})
            } else {
                sourceComponent = null
                source = ""
            }
        }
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
            text: Strings.tr("live", Strings.revision)
        }
    }
}
