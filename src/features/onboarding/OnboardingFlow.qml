import QtQuick
import TarvoTV
import TarvoTV.Onboarding

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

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
            onDone: model.playlistAdded() // qmllint disable unqualified
        }
    }

    Component {
        id: personaliseStep
        CreateProfileScreen {
            objectName: "onboardingPersonalise"
            profileId: model.profileId // qmllint disable unqualified
            title: Strings.tr("personalise_profile_title", Strings.revision)
            focus: true
            // Done rebuilds the step; the gate moves on once the playlist list has it.
            onSaved: flow.rebuild() // qmllint disable unqualified
            onSkipped: flow.rebuild() // qmllint disable unqualified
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
