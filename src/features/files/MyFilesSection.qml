pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// One list of the page: its header (with the number when above 0), a spinner while it loads,
// its empty text, or its rows.
Column {
    id: section

    property string title: ""
    property int count: 0
    property bool loading: false
    property string emptyText: ""
    property var rows: null
    property string namePrefix: ""

    signal picked(int index)

    spacing: 8
    Row {
        spacing: 8
        topPadding: 8
        StyledText { text: section.title; textStyle: TarvoType.titleLarge; color: "white" }
        StyledText {
            visible: section.count > 0
            anchors.bottom: parent.bottom
            text: String(section.count)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textTertiary
        }
    }
    Rectangle {
        visible: section.loading
        width: 26; height: 26; radius: 13
        color: "transparent"
        border.width: 2.4
        border.color: TarvoColors.accent
        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: section.loading }
    }
    StyledText {
        visible: !section.loading && section.emptyText !== "" && section.count === 0
        text: section.emptyText
        textStyle: TarvoType.bodyMedium
        color: TarvoColors.textTertiary
    }
    Repeater {
        model: section.loading ? null : section.rows
        delegate: MyFilesRow {
            required property int index
            required title
            required line
            required icon
            required thumb
            objectName: section.namePrefix + index
            width: section.width
            onSelect: section.picked(index)
        }
    }
}
