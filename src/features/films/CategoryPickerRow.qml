import QtQuick
import TarvoTV

// One row of the category picker: accent and semi-bold with a check mark when selected.
TarvoFocusable {
    id: row

    required property string kind
    required property string pickId
    required property string label
    required property bool selected
    required property int index

    signal chosen(string kind, string pickId)

    objectName: "pickerRow_" + kind + "_" + pickId
    implicitHeight: 48
    borderRadius: TarvoRadii.card
    onSelect: row.chosen(row.kind, row.pickId)

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: row.focused || row.hovered ? TarvoColors.bgTertiary : "transparent"
    }
    StyledText {
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.lg
        anchors.right: check.left
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        textStyle: TarvoType.bodyLarge
        font.weight: row.selected ? Font.DemiBold : Font.Normal
        color: row.selected ? TarvoColors.accent : "white"
        text: row.label
    }
    TarvoIcon {
        id: check
        objectName: "pickerCheck"
        visible: row.selected
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        size: 20
        color: TarvoColors.accent
    }
}
