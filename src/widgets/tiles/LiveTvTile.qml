import QtQuick
import TarvoTV

// A stylised television standing in for a channel without a usable logo: the screen in the
// channel's colour, its name, and a faint drifting pictogram. No focus or actions of its own.
Item {
    id: root
    // Only the name of the channel is read.
    property string name: ""
    property bool compact: true

    readonly property color channelColor: ChannelLooks.colorFor(name)
    readonly property color deepColor: ChannelLooks.towardBlack(channelColor, 0.42)

    implicitWidth: 118
    implicitHeight: compact ? width / 1.6 : full.implicitHeight
    height: implicitHeight

    // Compact: a flat framed screen with the name centred.
    Rectangle {
        id: compactFrame
        objectName: "compactTile"
        visible: root.compact
        anchors.fill: parent
        color: TarvoColors.tvFrame
        border.width: 1
        border.color: TarvoColors.tvFrameBorder
        radius: TarvoRadii.card
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: 5
            clip: true
            // The channel colour deepening toward black across the screen.
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.channelColor }
                GradientStop { position: 1; color: root.deepColor }
            }
            MovingMotif {
                name: root.name
                size: 0.5 * root.width
                x: parent.width + 6 - width
                y: parent.height + 6 - height
            }
            Text {
                textFormat: Text.PlainText
                objectName: "compactCaption"
                anchors.fill: parent
                anchors.leftMargin: TarvoSpacing.xs; anchors.rightMargin: TarvoSpacing.xs; anchors.topMargin: 2; anchors.bottomMargin: 2
                text: ChannelLooks.stripCountry(root.name)
                color: "white"
                font.family: TarvoType.labelSmall.font.family
                font.pixelSize: 11 // 10.5 rounded: pixel sizes are whole numbers
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.2
                lineHeight: 1.05
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                style: Text.Raised
                styleColor: TarvoColors.shadowStrong
            }
        }
    }

    // Full: a set with bezel and stand, a pulsing live marker, the name and a Watch pill.
    TvFrame {
        id: full
        objectName: "fullTile"
        visible: !root.compact
        width: root.width
        focused: false
        Rectangle {
            anchors.fill: parent
            radius: 5
            clip: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.channelColor }
                GradientStop { position: 1; color: root.deepColor }
            }
            MovingMotif {
                name: root.name
                size: 0.62 * root.width
                x: parent.width + 0.06 * root.width - width
                y: parent.height + 0.05 * root.width - height
            }
            Column {
                anchors.fill: parent
                anchors.leftMargin: 10; anchors.rightMargin: 10; anchors.topMargin: TarvoSpacing.sm; anchors.bottomMargin: TarvoSpacing.sm
                spacing: 6
                TileMarquee {
                    objectName: "fullName"
                    width: parent.width
                    height: parent.height - pill.height - 6
                    text: root.name
                    font.family: TarvoType.titleMedium.font.family
                    font.pixelSize: 15
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 0.3
                }
                Rectangle {
                    id: pill
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: "white"
                    radius: TarvoRadii.pill
                    width: pillRow.implicitWidth + 28
                    height: pillRow.implicitHeight + 10
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 3
                        TarvoIcon { name: "play_arrow"; size: 15; color: TarvoColors.watchPillInk; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Strings.tr("watch", Strings.revision).toUpperCase()
                            color: TarvoColors.watchPillInk
                            font.family: TarvoType.labelSmall.font.family
                            font.pixelSize: TarvoType.labelSmall.font.pixelSize
                            font.weight: Font.ExtraBold
                            font.letterSpacing: 0.6
                        }
                    }
                }
            }
            PulsingLiveDot { x: 8; y: 7 }
        }
    }
}
