import QtQuick
import TarvoTV

// The one centred panel with which screens say there is nothing to show or that something
// failed: an icon, a title, an optional message and an optional action below.
Item {
    id: root
    property string icon: ""
    property string title: ""
    property string message: ""
    // An Item (a button or a row of buttons) shown below the text; null for none.
    property Item action: null

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    Column {
        id: column
        objectName: "emptyStateColumn"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, Math.max(0, root.width - 64))
        spacing: 0

        TarvoIcon {
            objectName: "emptyStateIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 56
            color: TarvoColors.textTertiary
        }
        Item { width: 1; height: 16 }
        StyledText {
            objectName: "emptyStateTitle"
            width: Math.min(implicitWidth, Math.max(0, root.width - 64))
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.displaySmall
            text: root.title
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 8; visible: root.message.length > 0 }
        StyledText {
            objectName: "emptyStateMessage"
            visible: root.message.length > 0
            width: Math.min(implicitWidth, Math.max(0, root.width - 64), 640)
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.bodyMedium
            text: root.message
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 24; visible: root.action !== null }
        Item {
            id: actionSlot
            objectName: "emptyStateAction"
            visible: root.action !== null
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.action ? root.action.width : 0
            height: root.action ? root.action.height : 0
        }
    }

    // The action is re-parented into its slot so callers can declare it anywhere.
    onActionChanged: if (action) action.parent = actionSlot
    Component.onCompleted: if (action) action.parent = actionSlot
}
