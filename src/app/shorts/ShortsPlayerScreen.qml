import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.Player
import TarvoTV.YoutubePlayer

// The shorts reel: the clip's still blurred behind a veil, the 9:16 video in the middle with its
// top bar and caption. Every rule is the ShortsPlayerState's; the reel keeps the focus, and Back
// and Escape leave the page through the navigator.
Rectangle {
    id: page
    objectName: "shortsPlayerScreen"

    required property ShortsPlayerState reel

    color: Qt.rgba(0, 0, 0, 1)

    function holdFocus() {
        reelFocus.forceActiveFocus()
        return true
    }

    Component.onDestruction: page.reel.leave()

    DpadRescue {
        anchors.fill: parent
        focus: true
        upHandler: page.holdFocus
        rightHandler: page.holdFocus
        downHandler: page.holdFocus
        leftHandler: page.holdFocus
        onLost: page.holdFocus()

        PlayerArtwork {
            objectName: "shortsBackdrop"
            anchors.fill: parent
            url: page.reel.still
            decodeWidth: 360
            blurSigma: 48
            visible: ready
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.8)
        }

        WheelHandler {
            target: null
            onWheel: event => page.reel.wheel(event.angleDelta.y)
        }

        Item {
            id: reelFocus
            objectName: "shortsReel"
            anchors.fill: parent
            focus: true
            Keys.onPressed: event => {
                event.accepted = page.reel.handleKey(event.key)
            }
        }

        Rectangle {
            id: video
            objectName: "shortsVideo"

            readonly property real boxHeight: Math.min(page.height, Math.max(160, page.height - 150))

            anchors.centerIn: parent
            height: boxHeight
            width: boxHeight * 9 / 16
            radius: 8
            color: Qt.rgba(0, 0, 0, 1)
            clip: true

            YoutubePlayer {
                anchors.fill: parent
                controller: page.reel.controller as YoutubePlayerController
                aspectRatio: 9 / 16
                focusTarget: reelFocus
                activeFocusOnTab: false
            }
            Rectangle {
                objectName: "shortsPausedVeil"
                anchors.fill: parent
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.4)
                visible: !page.reel.playing

                TarvoIcon {
                    anchors.centerIn: parent
                    name: "pause"
                    size: 64
                    color: Qt.rgba(1, 1, 1, 1)
                }
            }
            Rectangle {
                objectName: "shortsCaption"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: caption.implicitHeight + 48
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                }

                Column {
                    id: caption
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    spacing: 6

                    Text {
                        width: parent.width
                        visible: text !== ""
                        text: page.reel.channel
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Qt.rgba(1, 1, 1, 0.75)
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        visible: text !== ""
                        text: page.reel.displayTitle
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Qt.rgba(1, 1, 1, 1)
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                    Text {
                        objectName: "shortsHint"
                        width: parent.width
                        text: page.reel.hint
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 12
                    }
                }
            }

            MouseArea {
                objectName: "shortsTapArea"
                anchors.fill: parent
                onClicked: page.reel.toggle()
                // Over the video the wheel is the reel's, not the web page's.
                onWheel: wheel => page.reel.wheel(wheel.angleDelta.y)
            }
        }

        Item {
            objectName: "shortsTopBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            height: 48

            PageBackButton {
                id: back
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                activeFocusOnTab: false
            }
            Text {
                anchors.left: back.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("trending_shorts", Strings.revision)
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 1)
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            Text {
                objectName: "shortsPosition"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: page.reel.position
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: 16
            }
        }
    }
}
