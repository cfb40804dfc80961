import QtQuick
import TarvoTV
import TarvoTV.Live

// A live channel's sheet on a page of its own over the screen that asked for it (the favourites
// hub); every row closes it, and so do Escape, Back and a tap above it.
FocusScope {
    id: page

    required property LiveChannelSheet logic

    function close() {
        const nav = page.RootNavigator.navigator
        if (nav && nav.currentPage === page) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true

    LiveChannelSheetView {
        anchors.fill: parent
        focus: true
        preset: page.logic
        onCloseRequested: page.close()
    }
}
