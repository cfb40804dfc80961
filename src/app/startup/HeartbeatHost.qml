import QtQuick
import TarvoTV.App

// Holds the root gate as its only content and reports this device's presence for as long as
// it lives; the cells it follows never rebuild it.
FocusScope {
    id: host
    objectName: "heartbeatHost"

    HeartbeatHostState { objectName: "heartbeatHostState" }

    RootGate { anchors.fill: parent; focus: true }
}
