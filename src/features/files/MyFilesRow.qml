import QtQuick
import TarvoTV

// A file row: its icon on a square, the name and an optional second line.
TarvoFocusable {
    id: row

    property string title: ""
    property string line: ""
    property string icon: "play_arrow"
    // A picture file from the host; the icon shows without one or when it fails to load.
    property string thumb: ""

    borderRadius: 8
    implicitHeight: 60
    Accessible.role: Accessible.Button
    Accessible.name: row.title

    Rectangle {
        implicitWidth: 300
        implicitHeight: row.implicitHeight
        width: parent.width
        radius: 8
        color: TarvoColors.bgSecondary
        Rectangle {
            id: picture
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 44; height: 44; radius: 4
            color: TarvoColors.bgTertiary
            clip: true
            TarvoIcon { anchors.centerIn: parent; visible: !picture.thumbShown; name: row.icon; size: 24; color: "white" }
            property bool thumbShown: still.status === Image.Ready
            Image {
                id: still
                objectName: "myFilesThumb"
                anchors.fill: parent
                visible: status === Image.Ready
                source: row.thumb
                sourceSize.width: 96
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
        }
        Column {
            anchors.left: picture.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            StyledText { width: parent.width; text: row.title; textStyle: TarvoType.bodyLarge; color: "white"; elide: Text.ElideRight }
            StyledText { visible: row.line !== ""; width: parent.width; text: row.line; textStyle: TarvoType.bodySmall; color: TarvoColors.textTertiary; elide: Text.ElideRight }
        }
    }
}
