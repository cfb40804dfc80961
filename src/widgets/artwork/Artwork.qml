import QtQuick
import TarvoTV

// The one network image of the app. What to load and the retry ladder are ArtworkState's; this
// lays the picture out (cover, or the caller's fit on the fallback decoder's path) at the
// caller's alignment over the placeholder, which shows until there is a picture.
Item {
    id: root

    property string url: ""
    // Material icon name shown by the placeholder.
    property string icon: "movie"
    // Unset means the palette's tertiary text colour.
    property var iconColor: undefined
    // (x, y) from -1 (left / top) to 1 (right / bottom): where a cropped picture sits.
    property point alignment: Qt.point(0, 0)
    property int decodeWidth: 360
    property bool keepFullWidth: false
    // Image.PreserveAspectCrop (cover), Image.PreserveAspectFit (contain) or Image.Stretch.
    property int fit: Image.PreserveAspectCrop
    property bool brandFallback: false
    // Only the poster card sets this: the adult placeholder replaces any picture.
    property bool adult: false

    readonly property bool showsImage: picture.status === Image.Ready && artState.source !== ""
    readonly property alias source: artState.source

    clip: true

    ArtworkState {
        id: artState
        url: root.url
        decodeWidth: root.decodeWidth
        keepFullWidth: root.keepFullWidth
        adult: root.adult
        fullscreenPlayerActive: FullscreenPlayer.active
    }

    ArtworkPlaceholder {
        anchors.fill: parent
        visible: !root.showsImage
        adult: root.adult
        brand: root.brandFallback
        icon: root.icon
        iconColor: root.iconColor === undefined ? TarvoColors.textTertiary : root.iconColor
    }

    Image {
        id: picture
        objectName: "artworkImage"
        readonly property bool software: artState.source.indexOf("image://artwork/sw/") === 0
        readonly property int mode: software ? root.fit : Image.PreserveAspectCrop
        readonly property real iw: Math.max(1, implicitWidth)
        readonly property real ih: Math.max(1, implicitHeight)
        readonly property real scaleBy: mode === Image.PreserveAspectCrop ? Math.max(root.width / iw, root.height / ih)
                                                                          : Math.min(root.width / iw, root.height / ih)
        source: artState.source
        asynchronous: true
        visible: root.showsImage
        smooth: true
        fillMode: Image.Stretch
        width: mode === Image.Stretch ? root.width : iw * scaleBy
        height: mode === Image.Stretch ? root.height : ih * scaleBy
        x: (root.width - width) * (root.alignment.x + 1) / 2
        y: (root.height - height) * (root.alignment.y + 1) / 2
        onStatusChanged: if (status === Image.Error) artState.loadFailed()
    }
}
