pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// A plain list of entries (rowId, label, current) that a later pane replaces: the categories of
// the rail, the channels of the middle column.
ListView {
    id: list
    property string title: ""
    signal chosen(int index, string rowId, string label)

    clip: true
    spacing: TarvoSpacing.xs
    currentIndex: -1
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    header: StyledText {
        objectName: "liveListTitle"
        height: list.title !== "" ? implicitHeight + TarvoSpacing.sm : 0
        textStyle: TarvoType.titleMedium
        color: TarvoColors.heading
        text: list.title
    }
    delegate: TarvoFocusable {
        id: entry
        required property int index
        required property string rowId
        required property string label
        required property bool current
        objectName: "liveEntry_" + rowId
        width: list.orientation === ListView.Horizontal ? entryText.implicitWidth + 2 * TarvoSpacing.md
                                                        : (ListView.view ? ListView.view.width : 0)
        height: 44
        onFocusedChanged: if (focused) list.positionViewAtIndex(index, ListView.Contain)
        onSelect: list.chosen(index, rowId, label)
        Rectangle {
            anchors.fill: parent
            radius: TarvoRadii.card
            color: entry.current ? TarvoColors.accentMuted : (entry.focused ? TarvoColors.bgTertiary : "transparent")
            StyledText {
                id: entryText
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.rightMargin: TarvoSpacing.md
                elide: Text.ElideRight
                textStyle: TarvoType.bodyMedium
                font.weight: entry.current ? Font.Bold : Font.Normal
                text: entry.label
            }
        }
    }
}
