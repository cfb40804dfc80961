import QtQuick
import TarvoTV

// One palette of the theme list: its preview, its name, and a check mark while it is active.
TarvoFocusable {
    id: row

    property string name: ""
    property color bgPrimary: "black"
    property color bgTertiary: "black"
    property color swatchAccent: "white"
    property url picture
    property bool selected: false

    width: parent ? parent.width : 0
    height: 64
    borderRadius: TarvoRadii.card

    Item {
        width: parent.width
        height: parent.height
        Rectangle {
            id: swatch
            objectName: "themeSwatch"
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 40
            radius: TarvoRadii.card
            color: row.bgPrimary
            border.width: 1
            border.color: row.bgTertiary
            clip: true
            Image {
                anchors.fill: parent
                anchors.margins: 1
                visible: status === Image.Ready
                source: row.picture
                sourceSize.width: 128
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Rectangle {
                anchors.centerIn: parent
                width: 34
                height: 16
                radius: TarvoRadii.chip
                color: row.swatchAccent
            }
        }
        StyledText {
            horizontalAlignment: Text.AlignLeft
            anchors.left: swatch.right
            anchors.leftMargin: 14
            anchors.right: check.left
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            text: row.name
            textStyle: TarvoType.titleLarge
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        TarvoIcon {
            id: check
            objectName: "themeCheck"
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.lg
            anchors.verticalCenter: parent.verticalCenter
            visible: row.selected
            width: visible ? 22 : 0
            size: 22
            name: "check_circle"
            color: TarvoColors.accent
        }
    }
}
