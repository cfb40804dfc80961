import QtQuick

// A full-size message of the live tab (the expired-line and no-live-TV panels): the content
// fills the tab below an empty top strip of no height. Its root fills its parent
// (`anchors.fill: parent`).
Item {
    id: message

    default property alias content: body.data

    Item {
        id: topStrip
        objectName: "liveMessageTopStrip"
        width: parent.width
        height: 0
    }
    Item {
        id: body
        objectName: "liveMessageBody"
        anchors.top: topStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
