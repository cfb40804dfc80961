import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.Onboarding

// Loaders here take this file's components, which Qt 6.4 refuses when they are bound, so the
// file stays unbound and the lines reading its ids from inside a component tell qmllint so.

// The base of the app: splash while starting, the start-up error with Retry, onboarding when
// there is no playlist (and demo mode is off), the edit screen when the active playlist's login
// has to be entered again, else the main scaffold. Over it, the note that a login was kept for
// this run only.
FocusScope {
    id: gate
    objectName: "rootGate"

    RootGateModel { id: model; objectName: "rootGateModel" }

    Loader {
        id: shown
        anchors.fill: parent
        focus: true
        // Made in slices between frames: the main scaffold is too big to make in one go without
        // holding the window still. A key or a click meanwhile finishes it first.
        asynchronous: true
        // A view being made is in the window before it is whole, its bindings still unread:
        // drawn only once whole.
        visible: status === Loader.Ready
        sourceComponent: model.view === RootGateModel.Error ? errorView
                       : model.view === RootGateModel.Onboarding ? onboardingView
                       : model.view === RootGateModel.Scaffold ? scaffoldView
                       : model.view === RootGateModel.LoginNeeded ? loginView
                       : splashView
    }
    LoadBeforeInput { loader: shown }

    Component { id: splashView; SplashScreen { text: model.splashText } } // qmllint disable unqualified
    Component {
        id: errorView
        StartupErrorScreen { message: model.errorMessage; focus: true; onRetry: model.retry() } // qmllint disable unqualified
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
    Component {
        id: scaffoldView
        // The diagnostic autoplay rides on the home; without its address it does nothing.
        MainScaffold { focus: true; DiagAutoPlay {} }
    }
    Component {
        id: loginView
        FocusScope {
            Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }
            Rectangle {
                id: why
                objectName: "loginPrompt"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: whyRow.implicitHeight + 32
                color: TarvoColors.withAlpha(TarvoColors.accent, 0.12)
                Row {
                    id: whyRow
                    x: Math.max(16, (parent.width - width) / 2)
                    y: 16
                    width: Math.min(parent.width - 32, 640)
                    spacing: 10
                    TarvoIcon { name: "vpn_key"; size: 20; color: TarvoColors.accent }
                    StyledText {
                        width: parent.width - 30
                        wrapMode: Text.WordWrap
                        textStyle: TarvoType.bodyMedium
                        color: "white"
                        text: model.loginPrompt // qmllint disable unqualified
                    }
                }
            }
            AddPlaylistScreen {
                objectName: "loginAgain"
                anchors.top: why.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                showAppBar: true
                // qmllint disable unqualified
                playlistId: model.loginPlaylistId
                focus: true
                onDone: model.loginEntered()
                onBack: model.skipLogin()
                // qmllint enable unqualified
            }
        }
    }

    // Does not take the focus: it tells, and goes by itself (or at a click).
    Rectangle {
        objectName: "loginKeptNotice"
        visible: model.loginNotice !== ""
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xl
        width: Math.min(parent.width - 48, 720)
        height: noticeRow.implicitHeight + 28
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
        border.width: 1
        border.color: TarvoColors.accent
        Row {
            id: noticeRow
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            TarvoIcon { name: "vpn_key"; size: 20; color: TarvoColors.accent }
            StyledText {
                objectName: "loginKeptNoticeText"
                width: parent.width - 30
                wrapMode: Text.WordWrap
                color: "white"
                font.weight: 600
                text: model.loginNotice
            }
        }
        TapHandler { onTapped: model.dismissLoginNotice() }
    }
}
