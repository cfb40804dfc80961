import QtQuick
import TarvoTV.Audio

// The scaffold's Radio tab: the Radio screen with its own state, inside the tab's navigation.
FocusScope {
    id: tab
    objectName: "radioTab"

    RadioScreenState { id: radioState }
    RadioScreen {
        anchors.fill: parent
        focus: true
        asTab: true
        radio: radioState
    }
}
