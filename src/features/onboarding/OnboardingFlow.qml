import QtQuick
import TarvoTV

// The first-run flow: add a playlist, then personalise the profile. The root gate normally
// replaces the flow as soon as the first playlist is stored, so the second step shows only when
// the list has not caught up yet.
FocusScope {
    id: flow
    objectName: "onboardingFlow"

    OnboardingFlowModel { id: model }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    Loader {
        id: stepLoader
        anchors.fill: parent
        focus: true
        sourceComponent: model.step === OnboardingFlowModel.AddPlaylist ? addStep
                       : (model.profileId.length > 0 ? personaliseStep : waitingStep)
    }

    Component {
        id: addStep
        AddPlaylistScreen {
            objectName: "onboardingAddPlaylist"
            showAppBar: false
            focus: true
            onDone: model.playlistAdded()
        }
    }

    Component {
        id: personaliseStep
        CreateProfileScreen {
            objectName: "onboardingPersonalise"
            profileId: model.profileId
            title: "Personalise your profile"
            focus: true
            // Done rebuilds the step; the gate moves on once the playlist list has it.
            onSaved: rebuild()
            onSkipped: rebuild()
        }
    }

    // No profile yet: a blank page until the seeded profile arrives.
    Component {
        id: waitingStep
        Item {}
    }

    function rebuild() {
        const c = stepLoader.sourceComponent
        stepLoader.sourceComponent = null
        stepLoader.sourceComponent = c
    }
}
