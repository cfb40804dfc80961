import QtQuick
import TarvoTV
import TarvoTV.App

// Nothing below this gate (start-up task, onboarding, main scaffold) is built until the
// first-run notice was acknowledged; while the preference is read, only the background shows.
FocusScope {
    id: gate
    objectName: "firstRunDisclaimerGate"

    DisclaimerGateState { id: state }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: state.seen === DisclaimerGateState.Yes ? rootGate
                       : state.seen === DisclaimerGateState.No ? notice
                       : null
    }

    Component {
        id: notice
        DisclaimerScreen { acknowledgeable: true; focus: true; onAcknowledged: state.acknowledge() }
    }
    // The account service's heartbeat host wraps the root gate once it exists.
    Component { id: rootGate; RootGate { focus: true } }
}
