pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV

// One day of the catch-up list: its label as a heading, then a card per programme with its time
// slot, its title and a play mark; selecting a card plays the programme.
Column {
    id: group

    property int dayIndex: 0
    property string label: ""
    property var rows: []

    signal play(int day, int row)

    function focusFirst() {
        const first = cards.itemAt(0)
        if (first) first.forceActiveFocus()
    }

    StyledText {
        width: group.width
        horizontalAlignment: Text.AlignLeft
        topPadding: 16
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.Bold
        color: "white"
        text: group.label
    }
    Repeater {
        id: cards
        model: group.rows
        TarvoFocusable {
            id: card
            required property int index
            required property var modelData
            objectName: "catchupRow_" + group.dayIndex + "_" + card.index
            width: group.width
            bottomInset: 8
            onSelect: group.play(group.dayIndex, card.index)
            Rectangle {
                implicitWidth: card.width
                implicitHeight: line.implicitHeight + 24
                radius: TarvoRadii.card
                color: TarvoColors.bgSecondary
                Row {
                    id: line
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32
                    spacing: 12
                    StyledText {
                        width: 116
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.textSecondary
                        text: card.modelData.slot
                    }
                    StyledText {
                        width: line.width - 116 - 22 - 2 * line.spacing
                        horizontalAlignment: Text.AlignLeft
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: TarvoType.bodyLarge
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        text: card.modelData.title
                    }
                    TarvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "play_circle"
                        size: 22
                        color: TarvoColors.accent
                    }
                }
            }
        }
    }
}
