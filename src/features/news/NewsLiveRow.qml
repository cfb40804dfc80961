import QtQuick
import TarvoTV
import TarvoTV.News

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// The live news channels: a LIVE badge over each channel's logo; a card plays its channel with the
// row's other channels beside it. Takes no room without channels.
Belt {
    id: belt

    required property NewsHubState hub

    objectName: "newsLiveRow"
    visible: hub.channelCount > 0
    height: visible ? implicitHeight : 0
    title: Strings.tr("news_streams", Strings.revision)
    model: hub.channels
    itemHeight: 118.125
    itemGap: 12

    Connections {
        target: belt.hub
        function onRewindLiveRow() { rewind.restart() }
    }
    NumberAnimation {
        id: rewind
        target: belt.list
        property: "contentX"
        to: belt.list.originX - belt.list.leftMargin
        duration: 220
        easing.type: Easing.OutCubic
    }

    itemDelegate: TarvoFocusable {
        id: card
        property var row: ({})
        readonly property int source: row?.source ?? -1
        objectName: "newsLive_" + source
        width: 210
        height: 118.125
        borderRadius: 8
        showRing: false
        Accessible.role: Accessible.Button
        Accessible.name: row?.name ?? ""
        onSelect: belt.hub.playChannel(source)

        Rectangle {
            anchors.fill: parent
            radius: 8
            clip: true
            color: TarvoColors.bgSecondary
            Artwork {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 14
                anchors.bottomMargin: 26
                url: card.row?.logo ?? ""
                icon: "live_tv"
                decodeWidth: 360
                fit: Image.PreserveAspectFit
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.45; color: Qt.rgba(0, 0, 0, 0) }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.9) }
                }
            }
            Column {
                x: 8
                width: parent.width - 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                StyledText {
                    width: parent.width
                    text: card.row?.name ?? ""
                    textStyle: TarvoType.bodyMedium
                    font.weight: Font.Bold
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StyledText {
                    width: parent.width
                    visible: text !== ""
                    text: card.row?.region ?? ""
                    textStyle: TarvoType.labelSmall
                    color: Qt.rgba(1, 1, 1, 0.72)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Rectangle {
                x: 6
                y: 6
                width: liveText.implicitWidth + 12
                height: liveText.implicitHeight + 4
                radius: 3
                color: TarvoColors.liveDot
                StyledText {
                    id: liveText
                    anchors.centerIn: parent
                    text: Strings.tr("live_badge", Strings.revision)
                    textStyle: TarvoType.labelSmall
                    font.weight: Font.Bold
                    font.letterSpacing: 0.5
                    color: "white"
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: card.focused ? 3 : 0
                border.color: "white"
            }
        }
    }
}
