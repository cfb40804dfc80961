pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// One collection of a category page: its logo, title and "View all" when it holds more than it
// shows, then its first 20 videos in rows of five from a width of 800 px, else one strip.
Column {
    id: row
    objectName: "hubCollection_" + collectionId

    required property int index
    required property string collectionId
    required property string title
    required property string logo
    required property string viewAll
    required property QtObject items
    property int columns: 5
    readonly property bool wide: width >= 800

    signal play(string collectionId, int source)
    signal viewAllRequested(string collectionId)

    spacing: 10

    Item {
        x: 16
        width: row.width - 32
        height: 40
        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Rectangle {
                visible: row.logo !== ""
                width: 26
                height: 26
                radius: 13
                clip: true
                color: TarvoColors.bgTertiary
                anchors.verticalCenter: parent.verticalCenter
                Artwork { anchors.fill: parent; url: row.logo; icon: ""; decodeWidth: 96 }
            }
            StyledText {
                text: row.title
                textStyle: TarvoType.titleMedium
                color: "white"
                elide: Text.ElideRight
                width: Math.min(implicitWidth, row.width - 260)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HubViewAllPill {
            objectName: "hubViewAll_" + row.collectionId
            visible: row.viewAll !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: row.viewAll
            onSelect: row.viewAllRequested(row.collectionId)
        }
    }

    Grid {
        id: grid
        x: 16
        visible: row.wide
        columns: row.columns
        spacing: 12
        readonly property real cellWidth: (row.width - 32 - (row.columns - 1) * 12) / row.columns
        Repeater {
            model: row.wide ? row.items : null
            HubVideoCard {
                id: wideCard
                objectName: "hubVideo_" + row.collectionId + "_" + source
                width: grid.cellWidth
                height: 150
                onSelect: row.play(row.collectionId, wideCard.source)
            }
        }
    }

    ListView {
        id: strip
        x: 16
        visible: !row.wide
        width: row.width - 32
        height: row.wide ? 0 : 150
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        keyNavigationEnabled: false
        currentIndex: -1
        model: row.wide ? null : row.items
        delegate: HubVideoCard {
            id: stripCard
            required property int index
            objectName: "hubVideo_" + row.collectionId + "_" + source
            width: (row.width - 32) / 2.3
            height: 150
            onSelect: row.play(row.collectionId, stripCard.source)
            onFocusedChanged: if (focused) strip.positionViewAtIndex(index, ListView.Contain)
        }
    }
}
