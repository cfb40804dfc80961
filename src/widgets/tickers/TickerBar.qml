import QtQuick
import TarvoTV

// A framed news or sports bar: the crawl over the bar artwork, and under it the stamp line of
// the headline now at the left edge. The caller sizes it by `aspectRatio`.
Item {
    id: root
    // "news" or "sports".
    property string barStyle: "news"
    property var headlines: []
    property var stamps: []
    property int leading: 0

    readonly property real aspectRatio: barStyle === "sports" ? 487 / 94 : 20 / 3
    readonly property real bandLeft: barStyle === "sports" ? 0.28 : 0.27
    readonly property real bandRight: barStyle === "sports" ? 0.90 : 0.96
    readonly property real fontSize: Math.max(13, Math.min(21, 0.27 * height))
    readonly property string stamp: stamps.length > 0 && leading >= 0 && leading < stamps.length ? stamps[leading] : ""

    implicitHeight: width / aspectRatio

    // The bar artwork, drawn here: a coloured tag block on the left, the dark text band after it.
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: TarvoRadii.card
        clip: true
        color: TarvoColors.tickerStandIn
        Rectangle {
            width: root.width * (root.bandLeft - 0.02)
            height: parent.height
            radius: TarvoRadii.card
            color: root.barStyle === "sports" ? TarvoColors.tickerSportsBand : TarvoColors.tickerNewsBand
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: root.barStyle === "sports" ? "SPORTS" : "BREAKING"
                color: "white"
                font.pixelSize: Math.max(10, root.height * 0.28)
                font.weight: Font.Black
                font.letterSpacing: 1
            }
        }
    }

    Column {
        x: root.bandLeft * root.width
        width: (root.bandRight - root.bandLeft) * root.width
        anchors.verticalCenter: parent.verticalCenter
        HeadlineTicker {
            id: ticker
            objectName: "tickerCrawl"
            width: parent.width
            height: root.fontSize * 1.45
            headlines: root.headlines
            fontSize: root.fontSize
            fontFamily: TarvoType.bodyMedium.font.family
            reportLeading: root.stamps.length > 0
            onLeading: (index) => { if (root.visible && index !== root.leading) root.leading = index }
        }
        Item { width: 1; height: 0.22 * root.fontSize; visible: root.stamp.length > 0 }
        Text {
            textFormat: Text.PlainText
            objectName: "tickerStamp"
            visible: root.stamp.length > 0
            width: parent.width
            text: root.stamp
            color: Qt.rgba(1, 1, 1, 0.72)
            font.pixelSize: 0.58 * root.fontSize
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            lineHeight: 1.0
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
