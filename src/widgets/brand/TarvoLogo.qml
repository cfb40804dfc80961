import QtQuick
import TarvoTV

// The product logo at the height it is given (`TarvoLogo { height: 96 }`). The picture is fitted
// inside that height; when it cannot be loaded (no asset in this build, a broken file) the text
// wordmark takes its place at 0.42 of the height, which keeps the same visual weight.
Item {
    id: logo
    property string label: "TarvoTV"
    // Where the picture is; empty when this build has none. Tests point it elsewhere.
    property url source: BrandAssets.logoUrl

    readonly property bool showsWordmark: picture.status !== Image.Ready

    implicitHeight: 46
    implicitWidth: showsWordmark ? wordmark.implicitWidth : picture.width

    Accessible.role: Accessible.Graphic
    Accessible.name: label

    Image {
        id: picture
        objectName: "logoPicture"
        anchors.centerIn: parent
        height: logo.height
        width: sourceSize.height > 0 ? logo.height * sourceSize.width / sourceSize.height : 0
        fillMode: Image.PreserveAspectFit
        source: logo.source
        visible: status === Image.Ready
    }

    TarvoWordmark {
        id: wordmark
        objectName: "logoWordmark"
        anchors.centerIn: parent
        visible: logo.showsWordmark
        fontSize: 0.42 * logo.height
    }
}
