import QtQuick
import TarvoTV
import TarvoTV.Recordings

// The recordings as a page of their own (the favourites manager, the hub, the live tab's picker).
ManageShell {
    id: page
    objectName: "recordingsPage"

    title: Strings.tr("recordings", Strings.revision)
    onReseatRequested: FocusKit.moveFocusFirst([body.firstControl(), page.backButton])

    RecordingsScreen {
        id: body
        anchors.fill: parent
        focus: true
    }
}
