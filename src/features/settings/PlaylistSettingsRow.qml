import QtQuick
import TarvoTV
import TarvoTV.Settings

// One playlist of the playlists page: the active mark, the name, the type (and for the active
// one "Active" and its expiry line) and the more-options button that opens its menu. Selecting
// the row makes a playlist active; the active one's row does nothing. The button stands beside
// the row, not inside it, so that a click on it never selects the row.
Item {
    id: row

    required property string playlistId
    required property string name
    required property string typeLabel
    required property bool active
    required property string expiryText
    required property string expiryTone
    property bool firstRow: false
    property color expiryColour: TarvoColors.textSecondary

    signal menu()
    signal select()

    width: parent ? parent.width : implicitWidth
    implicitWidth: 480
    implicitHeight: Math.max(64, texts.implicitHeight + 2 * TarvoSpacing.md)

    TarvoFocusable {
        id: body
        objectName: "playlistRowBody"
        anchors.left: parent.left
        anchors.right: more.left
        anchors.rightMargin: TarvoSpacing.sm
        height: row.height
        borderRadius: TarvoRadii.card
        onSelect: row.select()
        onMoreOptions: row.menu()
        Item {
            width: body.width
            height: body.height
            TarvoIcon {
                id: mark
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.lg
                anchors.verticalCenter: parent.verticalCenter
                name: row.active ? "radio_button_checked" : "radio_button_unchecked"
                color: row.active ? TarvoColors.accent : TarvoColors.textTertiary
            }
            Column {
                id: texts
                anchors.left: mark.right
                anchors.leftMargin: TarvoSpacing.lg
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    objectName: "playlistName"
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleMedium
                    font.weight: Font.DemiBold
                    color: "white"
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StyledText {
                    objectName: "playlistSubtitle"
                    width: parent.width
                    text: row.active ? row.typeLabel + " · " + Strings.tr("active", Strings.revision) : row.typeLabel
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    horizontalAlignment: Text.AlignLeft
                }
                StyledText {
                    objectName: "playlistExpiry"
                    visible: row.active && row.expiryText !== ""
                    width: parent.width
                    text: row.expiryText
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodySmall
                    color: row.expiryColour
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
    TarvoFocusable {
        id: more
        objectName: "playlistMore"
        autofocus: row.firstRow
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        borderRadius: 22
        onSelect: row.menu()
        Item {
            width: 44
            height: 44
            TarvoIcon { anchors.centerIn: parent; name: "more_vert"; color: "white" }
        }
    }
}
