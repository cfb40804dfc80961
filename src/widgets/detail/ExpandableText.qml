import QtQuick
import TarvoTV

// A plot cut at `maxLines` with a More link that opens it whole (and Less that closes it); a
// text that fits shows no link. Always starts collapsed.
Column {
    id: expandable

    property string text: ""
    property int maxLines: 3
    property bool expanded: false

    // Whether the whole text needs more than maxLines, measured apart from what is shown.
    readonly property bool overflows: measure.lineCount > maxLines

    spacing: 4

    Text {
        id: measure
        visible: false
        width: expandable.width
        text: expandable.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: body.font
        lineHeight: body.lineHeight
        lineHeightMode: body.lineHeightMode
    }

    Item {
        width: expandable.width
        height: body.implicitHeight
        clip: true
        Behavior on height { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        StyledText {
            id: body
            objectName: "expandableBody"
            width: parent.width
            text: expandable.text
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: expandable.expanded ? 100000 : expandable.maxLines
            elide: Text.ElideRight
        }
    }

    TarvoFocusable {
        id: link
        objectName: "expandableLink"
        // At the start edge, which a right-to-left page mirrors.
        anchors.left: parent.left
        visible: expandable.overflows || expandable.expanded
        borderRadius: 6
        onSelect: expandable.expanded = !expandable.expanded
        StyledText {
            leftPadding: 4
            rightPadding: 4
            text: Strings.tr(expandable.expanded ? "less" : "more", Strings.revision)
            textStyle: TarvoType.bodyMedium
            font.weight: 600
            color: TarvoColors.accent
        }
    }
}
