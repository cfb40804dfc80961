import QtQuick
import TarvoTV

// "Director: …" under a title's hero, the label dimmer; nothing for a blank value.
Row {
    id: credit

    property string label: ""
    property string value: ""

    readonly property string trimmed: value.trim()

    visible: trimmed.length > 0
    height: visible ? implicitHeight : 0

    StyledText {
        id: caption
        objectName: "creditLabel"
        text: credit.label + ": "
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
        color: TarvoColors.textTertiary
    }
    StyledText {
        objectName: "creditValue"
        width: Math.max(0, credit.width - caption.implicitWidth)
        text: credit.trimmed
        // Names are mostly Latin whatever the language: without an explicit start alignment
        // they would keep to the left of a right-to-left page.
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
        color: "white"
        wrapMode: Text.Wrap
    }
}
