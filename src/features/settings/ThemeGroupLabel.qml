import QtQuick
import TarvoTV

// A heading of the theme list, in capitals.
Item {
    id: label
    property string key: ""
    width: parent ? parent.width : 0
    implicitHeight: 48
    height: implicitHeight
    StyledText {
        horizontalAlignment: Text.AlignLeft
        x: TarvoSpacing.lg
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.sm
        width: parent.width - 2 * TarvoSpacing.lg
        text: Strings.tr(label.key, Strings.revision).toUpperCase()
        textStyle: TarvoType.labelSmall
        font.letterSpacing: 1.2
        font.weight: Font.Bold
        color: TarvoColors.textTertiary
    }
}
