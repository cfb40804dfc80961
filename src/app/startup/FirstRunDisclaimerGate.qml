import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.Legal

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

// Nothing below this gate (start-up task, onboarding, main scaffold) is built until the
// first-run notice was acknowledged; while the preference is read, only the background shows.
FocusScope {
    id: gate
    objectName: "firstRunDisclaimerGate"

    // Not "state": that name is every item's own state property inside the components below.
    DisclaimerGateState { id: gateState }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: gateState.seen === DisclaimerGateState.Yes ? rootGate
                       : gateState.seen === DisclaimerGateState.No ? notice
                       : null
    }

    Component {
        id: notice
        DisclaimerScreen { acknowledgeable: true; focus: true; onAcknowledged: gateState.acknowledge() } // qmllint disable unqualified
    }
    // The heartbeat host holds the root gate: no report goes out before the notice was acknowledged.
    Component { id: rootGate; HeartbeatHost { focus: true } }
}
