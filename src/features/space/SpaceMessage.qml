import QtQuick
import TarvoTV

// A panel's centred notice (nothing to show right now).
StyledText {
    property string key: ""
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 640)
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    text: Strings.tr(key, Strings.revision)
    textStyle: TarvoType.bodyMedium
    color: TarvoColors.textSecondary
}
