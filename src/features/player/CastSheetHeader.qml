import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Player

// The sheet's header: the cast icon, its title, and (while not connected) the search-again button.
Item {
    id: header
    required property CastSheetState castState

    implicitHeight: 48

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: TarvoSpacing.sm
        TarvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: header.castState.connected ? "cast_connected" : "cast"
            size: 24
            color: TarvoColors.accent
        }
        StyledText {
            objectName: "castSheetTitle"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.titleMedium
            text: header.castState.headerTitle
        }
    }

    TarvoFocusable {
        id: refresh
        objectName: "castRefresh"
        visible: !header.castState.connected
        enabled: !header.castState.searching
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        borderRadius: 22
        onSelect: header.castState.search()

        TarvoIcon {
            anchors.centerIn: parent
            name: header.castState.searching ? "hourglass_empty" : "refresh"
            size: 24
            color: header.castState.searching ? TarvoColors.textTertiary : "white"
        }
        ToolTip.visible: refresh.hovered || refresh.activeFocus
        ToolTip.delay: 400
        ToolTip.text: Strings.tr("search_again", Strings.revision)
    }
}
