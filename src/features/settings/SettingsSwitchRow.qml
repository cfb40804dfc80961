import QtQuick
import TarvoTV

// A settings row with an optional icon, a title, a subtitle and an on/off switch; selecting the
// row flips it. A disabled row keeps its value and takes no focus.
TarvoFocusable {
    id: row

    property string icon: ""
    property color iconColor: TarvoColors.textSecondary
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    property var titleStyle: TarvoType.titleLarge
    property var subtitleStyle: TarvoType.bodySmall
    property color subtitleColor: TarvoColors.textSecondary

    signal toggled(bool on)

    width: parent ? parent.width : implicitWidth
    borderRadius: TarvoRadii.card
    opacity: enabled ? 1 : 0.5
    onSelect: if (enabled) toggled(!checked)

    Item {
        width: parent.width
        height: parent.height
        implicitWidth: 480
        implicitHeight: Math.max(texts.implicitHeight, 32) + 2 * TarvoSpacing.md
        TarvoIcon {
            id: lead
            opacity: row.icon !== "" ? 1 : 0
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            // The slot stays when there is no icon, so the texts line up with the rows around.
            width: 24
            name: row.icon
            color: row.iconColor
        }
        Column {
            id: texts
            anchors.left: lead.right
            anchors.leftMargin: TarvoSpacing.lg
            anchors.right: track.left
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                horizontalAlignment: Text.AlignLeft
                width: parent.width
                wrapMode: Text.WordWrap
                text: row.title
                // Titles may be names from outside (a provider's channels).
                textFormat: Text.PlainText
                textStyle: row.titleStyle
            }
            StyledText {
                horizontalAlignment: Text.AlignLeft
                width: parent.width
                visible: row.subtitle !== ""
                wrapMode: Text.WordWrap
                text: row.subtitle
                textStyle: row.subtitleStyle
                color: row.subtitleColor
            }
        }
        Rectangle {
            id: track
            objectName: "switchTrack"
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            width: 52; height: 32; radius: 16
            color: row.checked ? TarvoColors.withAlpha(TarvoColors.accent, 0.5) : TarvoColors.bgTertiary
            Rectangle {
                objectName: "switchThumb"
                width: 24; height: 24; radius: 12
                anchors.verticalCenter: parent.verticalCenter
                x: row.checked !== row.LayoutMirroring.enabled ? parent.width - width - 4 : 4
                color: row.checked ? TarvoColors.accent : TarvoColors.textSecondary
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}
