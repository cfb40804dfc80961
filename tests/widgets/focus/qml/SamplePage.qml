import QtQuick
import QtQuick.Controls
import TarvoTV

// Mixed controls: a button row with a text field, a poster grid and a scrolling list.
Item {
    id: page
    property int selects: 0
    property string lastSelected: ""
    property int moreOptions: 0
    property int lostCount: 0
    property int outerMenuKeys: 0

    Rectangle { anchors.fill: parent; color: "#0b1220" }

    // Sees keys the controls leave alone (more-options keys on a control without the action).
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu || event.key === Qt.Key_F10) page.outerMenuKeys++
    }

    DpadRescue {
        id: rescue
        objectName: "rescue"
        anchors.fill: parent
        focus: true
        onLost: page.lostCount++

        Row {
            x: 40; y: 40
            spacing: 24
            Repeater {
                model: ["play", "info", "trailer"]
                TarvoFocusable {
                    id: button
                    required property string modelData
                    required property int index
                    objectName: "btn_" + modelData
                    width: 160; height: 56
                    autofocus: index === 0
                    onSelect: { page.selects++; page.lastSelected = objectName }
                    Rectangle {
                        anchors.fill: parent; radius: 8; color: "#24324a"
                        Text { anchors.centerIn: parent; text: button.modelData; color: "white"; font.pixelSize: 20 }
                    }
                }
            }
            TextField {
                objectName: "search"
                width: 320; height: 56
                placeholderText: "Search"
            }
        }

        Grid {
            x: 40; y: 140
            columns: 4
            spacing: 20
            Repeater {
                model: 8
                TarvoFocusable {
                    id: poster
                    required property int index
                    objectName: "poster_" + index
                    width: 150; height: 200
                    glow: true
                    onSelect: { page.selects++; page.lastSelected = objectName }
                    onMoreOptions: page.moreOptions++
                    Rectangle {
                        anchors.fill: parent; radius: 8
                        color: Qt.hsla(poster.index / 8, 0.5, 0.35, 1)
                        Text { anchors.centerIn: parent; text: "Poster " + (poster.index + 1); color: "white" }
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "list"
            x: 780; y: 140
            width: 440; height: 400
            clip: true
            spacing: 8
            model: 8
            delegate: TarvoFocusable {
                id: row
                required property int index
                objectName: "row_" + index
                width: ListView.view.width; height: 72
                onSelect: { page.selects++; page.lastSelected = objectName }
                Rectangle {
                    anchors.fill: parent; radius: 8; color: "#1c2638"
                    Text { anchors.verticalCenter: parent.verticalCenter; x: 16; text: "Channel " + (row.index + 1); color: "white" }
                }
            }
        }
    }
}
