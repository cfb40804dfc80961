import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.YoutubePlayer

// A trailer over the page: the embedded YouTube player in a black box 28 px inside the screen,
// over a black barrier; a tap outside the box or the round close button goes back. When the
// player reports an error the box shows that the trailer cannot be played here.
Rectangle {
    id: dialog
    objectName: "trailerDialog"

    required property string videoId

    color: Qt.rgba(0, 0, 0, 0.9)

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (nav) nav.pop()
    }

    TrailerViewState {
        id: view
        videoId: dialog.videoId
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: dialog.close()
    }

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.margins: 28
        color: "black"
        radius: 8
        clip: true
        antialiasing: true

        MouseArea { anchors.fill: parent } // taps inside keep the dialog

        PcYoutubeKeys {
            anchors.fill: parent
            visible: !view.failed
            controller: view.controller // qmllint disable type
            autofocus: true
            YoutubePlayer {
                anchors.fill: parent
                controller: view.controller // qmllint disable type
                aspectRatio: 16 / 9
            }
        }

        Rectangle {
            objectName: "trailerUnavailable"
            visible: view.failed
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height * 16 / 9)
            height: width * 9 / 16
            color: "black"
            Column {
                anchors.centerIn: parent
                spacing: 8
                TarvoIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "videocam_off"
                    size: 40
                    color: TarvoColors.textTertiary
                }
                StyledText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Strings.tr("trailer_unavailable", Strings.revision)
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                }
            }
        }

        TarvoFocusable {
            objectName: "trailerClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 4
            anchors.rightMargin: 4
            borderRadius: 20
            Accessible.role: Accessible.Button
            Accessible.name: Strings.tr("close", Strings.revision)
            onSelect: dialog.close()
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Qt.rgba(0, 0, 0, 0.4)
                TarvoIcon { anchors.centerIn: parent; name: "close"; size: 22; color: "white" }
            }
        }
    }
}
