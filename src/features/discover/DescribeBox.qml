import QtQuick
import TarvoTV

// The describe box: the search glyph and the query in bold white, or the placeholder while the
// query is blank; choosing it asks for a text. With `clearable` a close icon at its end clears
// the query and does nothing else.
Item {
    id: box

    property string query: ""
    property bool clearable: false
    readonly property Item field: face

    signal asked()
    signal cleared()

    implicitHeight: 52

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        border.width: 1
        border.color: TarvoColors.bgTertiary
    }

    TarvoFocusable {
        id: face
        objectName: "moodDescribeBox"
        anchors.left: parent.left
        anchors.right: box.clearable ? clear.left : parent.right
        height: parent.height
        borderRadius: TarvoRadii.card
        onSelect: box.asked()
        StyledText {
            anchors.fill: parent
            anchors.leftMargin: TarvoSpacing.md
            anchors.rightMargin: TarvoSpacing.md
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            readonly property bool blank: box.query.trim() === ""
            text: "\u{1F50D}  " + (blank ? Strings.tr("describe_what_to_watch", Strings.revision) : box.query)
            textStyle: TarvoType.bodyLarge
            font.weight: blank ? 400 : 700
            color: blank ? TarvoColors.textTertiary : "white"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    TarvoFocusable {
        id: clear
        objectName: "moodClear"
        visible: box.clearable
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        borderRadius: 20
        onSelect: box.cleared()
        TarvoIcon {
            anchors.centerIn: parent
            name: "close"
            size: 20
            color: TarvoColors.textSecondary
        }
    }
}
