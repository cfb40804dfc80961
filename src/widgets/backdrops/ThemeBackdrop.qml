import QtQuick
import TarvoTV

// The picture behind the TV shell for palettes that carry one, darkened for legibility. It
// never takes pointer input: clicks pass to what lies above it. Without a picture (or when it
// fails to load) nothing is drawn; a palette whose picture is not shipped gets a drawn one of
// its own colours instead.
Item {
    id: root
    objectName: "themeBackdrop"
    enabled: false
    visible: TarvoColors.hasBackdrop

    readonly property url asset: TarvoColors.backdropUrl
    readonly property bool drawn: TarvoColors.hasBackdrop && String(asset) === ""

    Image {
        id: picture
        objectName: "backdropImage"
        anchors.fill: parent
        visible: status === Image.Ready
        source: root.asset
        sourceSize.width: 1280
        fillMode: Image.PreserveAspectCrop
        verticalAlignment: Image.AlignTop
        horizontalAlignment: Image.AlignHCenter
        asynchronous: true
        cache: true
    }

    Rectangle {
        objectName: "drawnBackdrop"
        anchors.fill: parent
        visible: root.drawn
        gradient: Gradient {
            GradientStop { position: 0.0; color: TarvoColors.accentMuted }
            GradientStop { position: 0.55; color: TarvoColors.bgTertiary }
            GradientStop { position: 1.0; color: TarvoColors.bgPrimary }
        }
    }

    // Black at alpha 0xC4 over the picture's own pixels (none where nothing is drawn).
    Rectangle {
        objectName: "backdropVeil"
        anchors.fill: parent
        visible: picture.visible || root.drawn
        color: TarvoColors.backdropVeil
    }
}
