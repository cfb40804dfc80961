import QtQuick

// A picture whose address changes without a gap: the next one loads behind the shown one and
// takes its place once ready; one that fails leaves black.
Item {
    id: box
    property string url: ""
    property int fillMode: Image.PreserveAspectFit
    property int decodeWidth: 0
    property bool frontIsA: true
    readonly property bool failed: (box.frontIsA ? b : a).status === Image.Error

    onUrlChanged: {
        const back = box.frontIsA ? b : a
        back.source = box.url
        if (back.status === Image.Ready) box.frontIsA = !box.frontIsA
    }
    Image {
        id: a
        anchors.fill: parent
        fillMode: box.fillMode
        sourceSize.width: box.decodeWidth
        asynchronous: true
        // Its pictures are the panel's own: none stays in the program's shared image cache.
        cache: false
        visible: box.frontIsA && status === Image.Ready
        onStatusChanged: if (status === Image.Ready && !box.frontIsA && String(source) === box.url) box.frontIsA = true
    }
    Image {
        id: b
        anchors.fill: parent
        fillMode: box.fillMode
        sourceSize.width: box.decodeWidth
        asynchronous: true
        cache: false
        visible: !box.frontIsA && status === Image.Ready
        onStatusChanged: if (status === Image.Ready && box.frontIsA && String(source) === box.url) box.frontIsA = false
    }
}
