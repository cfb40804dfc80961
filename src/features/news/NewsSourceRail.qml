import QtQuick
import TarvoTV
import TarvoTV.News

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// One outlet's recent clips (at most 12): the still, the title (scrolling while focused) and the
// age; a card plays its clip with the rail's others beside it.
Belt {
    id: belt

    required property NewsHubState hub
    required property int rail
    required property string name
    required property QtObject clips

    objectName: "newsRail_" + name
    title: name
    model: clips
    itemHeight: 178.125
    itemGap: 12

    itemDelegate: TarvoFocusable {
        id: card
        property var row: ({})
        readonly property int source: row?.source ?? -1
        objectName: "newsClip_" + belt.rail + "_" + source
        width: 210
        height: 178.125
        borderRadius: 8
        showRing: false
        Accessible.role: Accessible.Button
        Accessible.name: row?.title ?? ""
        onSelect: belt.hub.playClip(belt.rail, source)

        Rectangle {
            id: still
            width: 210
            height: 118.125
            radius: 8
            clip: true
            color: TarvoColors.bgSecondary
            border.width: card.focused ? 3 : 0
            border.color: "white"
            Artwork {
                anchors.fill: parent
                anchors.margins: still.border.width
                url: card.row?.thumb ?? ""
                icon: "article"
                decodeWidth: 360
            }
        }
        Item {
            id: titleBox
            anchors.top: still.bottom
            anchors.topMargin: 6
            width: parent.width
            height: 38
            clip: true
            ScrollingText {
                width: parent.width
                visible: card.focused
                text: card.row?.title ?? ""
            }
            StyledText {
                anchors.fill: parent
                visible: !card.focused
                text: card.row?.title ?? ""
                textStyle: TarvoType.bodySmall
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        StyledText {
            anchors.top: titleBox.bottom
            height: 16
            text: card.row?.age ?? ""
            textStyle: TarvoType.labelSmall
            color: TarvoColors.accent
        }
    }
}
