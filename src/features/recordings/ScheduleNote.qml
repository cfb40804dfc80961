import QtQuick
import TarvoTV

// A small icon and a small text; amber when it warns.
Row {
    id: note
    property string icon: ""
    property string text: ""
    property bool warns: false
    spacing: 8
    TarvoIcon {
        id: mark
        name: note.icon
        size: 18
        color: note.warns ? TarvoColors.warningIcon : TarvoColors.textSecondary
    }
    StyledText {
        width: note.width - mark.width - note.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: note.text
        textFormat: Text.PlainText
        textStyle: TarvoType.bodySmall
        wrapMode: Text.WordWrap
        color: note.warns ? TarvoColors.warningIcon : TarvoColors.textSecondary
        horizontalAlignment: Text.AlignLeft
    }
}
