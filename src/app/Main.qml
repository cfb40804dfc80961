import QtQuick
import QtQuick.Window
import TarvoTV
import TarvoTV.App

// The bare window: the active palette behind everything and one line in each typeface.
Window {
    id: root
    title: "TarvoTV"
    width: 1280
    height: 720
    visible: true
    color: TarvoColors.bgPrimary

    // Right-to-left languages turn the whole interface: the application's direction first, so
    // the toolkit's own controls follow, and every item below mirrors from it.
    AppLayoutDirection {
        rightToLeft: Strings.isRightToLeft
    }

    Item {
        id: content
        anchors.fill: parent
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true

        PaletteBackdrop {
            objectName: "backdrop"
            anchors.fill: parent
        }

        Column {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 48
            spacing: 12

            StyledText {
                objectName: "displayLine"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.displayLarge
                text: "TarvoTV"
            }
            StyledText {
                objectName: "bodyLine"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.bodyLarge
                text: Strings.tr("loading_your_library")
            }
            StyledText {
                objectName: "monoLine"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.mono
                text: "v" + Qt.application.version + " · " + TarvoColors.paletteId
            }
        }
    }
}
