import QtQuick
import TarvoTV
import TarvoTV.Films

// The catalogue's search box off a TV: a filled, borderless field with a search icon, and a
// close button while there is text. Down leaves it for the first tile.
FocusScope {
    id: box

    required property CatalogueGridState logic
    // function() -> bool: Down from the field; true when the first tile took focus.
    property var downHandler: null
    readonly property alias input: input

    implicitHeight: 44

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
        objectName: "catalogueSearchInput"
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
        text: box.logic.searchText.text
        onTextEdited: box.logic.searchText.text = text
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Down && typeof box.downHandler === "function")
                event.accepted = box.downHandler() === true
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text.length === 0
            text: box.logic.searchHint
            color: TarvoColors.textTertiary
            textStyle: TarvoType.bodyLarge
        }
    }
    TarvoFocusable {
        id: clear
        objectName: "catalogueSearchClear"
        visible: input.text.length > 0
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.xs
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        borderRadius: 18
        onSelect: box.logic.clearSearch()
        TarvoIcon { anchors.centerIn: parent; name: "close"; size: 20; color: TarvoColors.textSecondary }
    }
}
