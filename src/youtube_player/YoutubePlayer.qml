import QtQuick
import TarvoTV.YoutubePlayer

// Shows one embedded player: its web view in a box of `aspectRatio` (width / height), an optional
// overlay of the caller's and, until the video has started, the video's thumbnail. The view keeps
// the controller it was first given and starts that controller's page; closing the controller is
// its owner's task.
Item {
    id: root

    property YoutubePlayerController controller: null
    property real aspectRatio: 16 / 9
    property Component overlay: null
    // The loading overlay's ground; callers pass their theme's surface colour.
    property color surfaceColor: Qt.rgba(0, 0, 0, 1)
    // Where keyboard focus goes when the web view takes it.
    property Item focusTarget: null
    readonly property YoutubePlayerController shownController: d.shown
    readonly property bool loadingShown: overlayBox.opacity > 0

    implicitWidth: 640
    implicitHeight: implicitWidth / aspectRatio

    QtObject {
        id: d

        property YoutubePlayerController shown: null
    }

    Component.onCompleted: {
        d.shown = root.controller
        if (d.shown)
            d.shown.startInit()
    }

    Item {
        id: box

        anchors.centerIn: parent
        width: Math.min(root.width, root.height * root.aspectRatio)
        height: width / root.aspectRatio

        YoutubeWebSurface {
            anchors.fill: parent
            host: d.shown ? d.shown.host as WebEngineHost : null
            focusTarget: root.focusTarget
        }

        Loader {
            anchors.fill: parent
            active: root.overlay !== null
            sourceComponent: root.overlay
        }

        Rectangle {
            id: overlayBox

            anchors.fill: parent
            color: root.surfaceColor
            opacity: d.shown === null || d.shown.loading ? 1 : 0
            visible: opacity > 0

            Behavior on opacity {
                NumberAnimation {
                    duration: 300
                }
            }

            Image {
                anchors.fill: parent
                source: d.shown ? d.shown.thumbnailUrl : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                opacity: status === Image.Ready ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 300
                        easing.type: Easing.InQuad
                    }
                }
            }
        }
    }
}
