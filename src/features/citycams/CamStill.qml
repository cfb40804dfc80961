import QtQuick

// A camera's still: the next picture loads behind the shown one and replaces it once ready, so a
// refresh never flickers; a still that fails leaves black. Kept out of the shared image cache.
Item {
    id: box
    property string url: ""
    property bool frontIsA: true

    onUrlChanged: (box.frontIsA ? b : a).source = box.url
    Image {
        id: a
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: false
        visible: box.frontIsA && status === Image.Ready
        onStatusChanged: if (status === Image.Ready && !box.frontIsA) box.frontIsA = true
    }
    Image {
        id: b
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: false
        visible: !box.frontIsA && status === Image.Ready
        onStatusChanged: if (status === Image.Ready && box.frontIsA) box.frontIsA = false
    }
}
