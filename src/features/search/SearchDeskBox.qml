import QtQuick
import TarvoTV
import TarvoTV.Search

// The search field of the keyboard and mouse: a search icon, the text (typing searches after a
// pause, Enter at once) and a clear button while there is text.
FocusScope {
    id: box

    required property SearchScreenState logic
    readonly property Item focusTarget: input

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        border.width: input.activeFocus ? 2 : 0
        border.color: TarvoColors.focus
    }
    TarvoIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: TarvoColors.textSecondary
    }
    TextInput {
        id: input
        objectName: "searchInput"
        anchors.left: icon.right
        anchors.leftMargin: TarvoSpacing.sm
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        clip: true
        horizontalAlignment: Strings.isRightToLeft ? TextInput.AlignRight : TextInput.AlignLeft
        color: "white"
        font.pixelSize: TarvoType.bodyLarge.pixelSize
        selectByMouse: true
        EnterKey.type: Qt.EnterKeySearch
        text: box.logic.field.text
        onTextEdited: box.logic.textEdited(text)
        onAccepted: box.logic.submit(text)
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            visible: input.text.length === 0
            text: Strings.tr("search_hint", Strings.revision)
            color: TarvoColors.textTertiary
            textStyle: TarvoType.bodyLarge
            elide: Text.ElideRight
        }
    }
    TarvoFocusable {
        id: clear
        objectName: "searchClear"
        visible: input.text.length > 0
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.xs
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        borderRadius: 18
        onSelect: {
            box.logic.clearField()
            input.forceActiveFocus()
        }
        TarvoIcon { anchors.centerIn: parent; name: "close"; size: 20; color: TarvoColors.textSecondary }
    }
}
