import QtQuick
import TarvoTV

// A setting row with a title, a subtitle and an on/off switch; selecting the row flips it.
TarvoFocusable {
    id: row

    property string title: ""
    property string subtitle: ""
    property bool checked: false

    signal toggled(bool on)

    borderRadius: TarvoRadii.card
    opacity: enabled ? 1 : 0.5
    onSelect: if (enabled) toggled(!checked)

    Item {
        implicitWidth: 320
        implicitHeight: Math.max(texts.implicitHeight, 32) + 16
        width: parent ? parent.width : implicitWidth
        height: implicitHeight
        Column {
            id: texts
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - track.width - 32
            StyledText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: row.title
                textStyle: TarvoType.titleMedium
            }
            StyledText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: row.subtitle
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
        }
        Rectangle {
            id: track
            objectName: "switchTrack"
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            width: 52; height: 32; radius: 16
            color: row.checked ? TarvoColors.withAlpha(TarvoColors.accent, 0.5)
                               : TarvoColors.bgTertiary
            Rectangle {
                objectName: "switchThumb"
                width: 24; height: 24; radius: 12
                anchors.verticalCenter: parent.verticalCenter
                x: row.checked ? parent.width - width - 4 : 4
                color: row.checked ? TarvoColors.accent : TarvoColors.textSecondary
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}
