import QtQuick
import QtQuick.Controls
import TarvoTV

// A copyable credential: the label, the value, and a copy button that works only while there
// is something to copy.
Rectangle {
    id: card

    property string label: ""
    property string value: ""
    property string copyValue: ""
    property bool large: false
    signal copy()

    height: column.implicitHeight + 2 * TarvoSpacing.md
    radius: TarvoRadii.card
    color: TarvoColors.bgSecondary

    Column {
        id: column
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.md
        anchors.right: copyButton.left
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: TarvoSpacing.xs
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: card.label
            textStyle: TarvoType.labelSmall
            color: TarvoColors.textSecondary
        }
        StyledText {
            objectName: "credentialValue"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: card.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            textStyle: card.large ? TarvoType.displaySmall : TarvoType.titleMedium
            font.letterSpacing: 1.5
            font.pixelSize: card.large ? 30 : 20
            font.weight: card.large ? Font.DemiBold : Font.Medium
        }
    }
    TarvoFocusable {
        id: copyButton
        objectName: "credentialCopy"
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        enabled: card.copyValue !== ""
        borderRadius: 24
        ToolTip.visible: copyButton.hovered
        ToolTip.text: Strings.tr("copy", Strings.revision)
        onSelect: card.copy()
        TarvoIcon {
            anchors.centerIn: parent
            name: "content_copy"
            color: "white"
            opacity: copyButton.enabled ? 1 : 0.35
        }
    }
}
