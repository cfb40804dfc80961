import QtQuick
import TarvoTV

// The last line of a band: the credit and the hint on the left, the position on the right.
Item {
    id: row
    property string credit: ""
    property string hintKey: ""
    property string position: ""
    width: parent ? parent.width : 0
    height: left.implicitHeight

    StyledText {
        id: left
        anchors.left: parent.left
        anchors.right: pos.left
        anchors.rightMargin: 12
        text: row.credit + (row.hintKey !== "" ? "  ·  " + Strings.tr(row.hintKey, Strings.revision) : "")
        textFormat: Text.PlainText
        textStyle: TarvoType.labelSmall
        color: TarvoColors.textTertiary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    StyledText {
        id: pos
        objectName: "spacePosition"
        anchors.right: parent.right
        text: row.position
        textStyle: TarvoType.labelSmall
        color: TarvoColors.textTertiary
    }
}
