import QtQuick
import TarvoTV
import TarvoTV.App

// The base of the app: splash while starting, the start-up error with Retry, onboarding when
// there is no playlist (and demo mode is off), else the main scaffold.
FocusScope {
    id: gate
    objectName: "rootGate"

    RootGateModel { id: model; objectName: "rootGateModel" }

    Loader {
        id: shown
        anchors.fill: parent
        focus: true
        sourceComponent: model.view === RootGateModel.Error ? errorView
                       : model.view === RootGateModel.Onboarding ? onboardingView
                       : model.view === RootGateModel.Scaffold ? scaffoldView
                       : splashView
    }

    Component { id: splashView; SplashScreen { text: model.splashText } }
    Component {
        id: errorView
        StartupErrorScreen { message: model.errorMessage; focus: true; onRetry: model.retry() }
    }
    Component {
        id: onboardingView
        FocusScope {
            OnboardingFlow { id: flow; anchors.fill: parent; focus: true }
            // Made only while waiting, so its dots do not run under the flow.
            Loader {
                anchors.fill: parent
                active: flow.waitingForProfile
                sourceComponent: Component { SplashScreen { objectName: "personaliseSplash" } }
            }
        }
    }
    Component { id: scaffoldView; MainScaffold { focus: true } }
}
