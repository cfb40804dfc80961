import QtQuick
import TarvoTV

// The frame of a title page: the page colour, and on the wide layout the title's artwork behind
// the content, fading into the page at the start side and at the bottom. The content is the
// page's children.
Rectangle {
    id: frame

    property string backdrop: ""
    property string poster: ""
    default property alias content: holder.data

    readonly property string image: backdrop !== "" ? backdrop : poster
    readonly property bool wide: DetailKit.isWide(width)

    color: TarvoColors.bgPrimary

    Item {
        id: backdropLayer
        objectName: "detailBackdrop"
        visible: frame.wide && frame.image !== ""
        width: parent.width
        height: parent.height * 0.85
        // Repainted on its own, apart from the content scrolling over it.
        layer.enabled: visible
        Artwork {
            anchors.fill: parent
            url: frame.image
            icon: "movie"
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: frame.color }
                GradientStop { position: 0.45; color: Qt.rgba(frame.color.r, frame.color.g, frame.color.b, 0.6) }
                GradientStop { position: 1.0; color: Qt.rgba(frame.color.r, frame.color.g, frame.color.b, 0.1) }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.5; color: Qt.rgba(frame.color.r, frame.color.g, frame.color.b, 0) }
                GradientStop { position: 1.0; color: frame.color }
            }
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
