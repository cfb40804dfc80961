import QtQuick
import TarvoTV

// The first-run flow: add a playlist, then personalise the profile. The root gate normally
// replaces the flow as soon as the first playlist is stored, so the second step shows only when
// the list has not caught up yet.
FocusScope {
    id: flow
    objectName: "onboardingFlow"

    // The personalise step with no profile yet: whoever shows the flow puts a plain splash over
    // it until the seeded profile arrives (the step follows the profile list by itself).
    readonly property bool waitingForProfile: model.step === OnboardingFlowModel.Personalise
                                              && model.profileId.length === 0

    OnboardingFlowModel { id: model; objectName: "onboardingFlowModel" }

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
            title: Strings.tr("personalise_profile_title")
            focus: true
            // Done rebuilds the step; the gate moves on once the playlist list has it.
            onSaved: rebuild()
            onSkipped: rebuild()
        }
    }

    // No profile yet: nothing of its own (see waitingForProfile).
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
