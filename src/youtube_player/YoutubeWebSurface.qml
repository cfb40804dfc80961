import QtQuick
import QtWebEngine
import TarvoTV.YoutubePlayer

// The web view of one player host: an empty area until the host has started, and again once it
// is disposed. It loads what the host allows, runs the host's scripts and gives keyboard focus
// back to `focusTarget` whenever the host asks.
Item {
    id: root

    property WebEngineHost host: null
    property Item focusTarget: null

    Loader {
        id: loader

        anchors.fill: parent
        active: root.host !== null && root.host.started && !root.host.disposed

        // qmllint disable unqualified
        sourceComponent: WebEngineView {
            id: web

            profile: root.host.profile
            backgroundColor: "black"
            url: root.host.pageUrl
            settings.javascriptCanOpenWindows: false
            settings.playbackRequiresUserGesture: false
            settings.localContentCanAccessRemoteUrls: false
            settings.focusOnNavigationEnabled: false

            onNavigationRequested: function (request) {
                if (!root.host.allowsNavigation(request.url, request.isMainFrame))
                    request.action = WebEngineNavigationRequest.IgnoreRequest
            }
            // Popups are never opened: an unanswered request opens nothing.
            onNewWindowRequested: function (request) {}
            onLoadingChanged: function (info) {
                root.host.pageLoadChanged(info.url, info.status === WebEngineView.LoadFailedStatus, info.errorString)
            }
            onRenderProcessTerminated: function (status, code) {
                root.host.viewFailed("the page's process ended (" + code + ")")
            }
            onActiveFocusChanged: root.host.webFocusChanged(activeFocus)

            Connections {
                target: root.host

                function onScriptRequested(id, script) {
                    web.runJavaScript(script, function (result) {
                        root.host.scriptFinished(id, result)
                    })
                }
                function onFocusHandBack() {
                    if (root.focusTarget)
                        root.focusTarget.forceActiveFocus()
                    else
                        root.forceActiveFocus()
                }
            }

            Component.onCompleted: root.host.attachSurface()
            Component.onDestruction: if (root.host) root.host.detachSurface()
        }
        // qmllint enable unqualified
    }

    // Watches presses without taking them, so the web view still gets its clicks.
    Item {
        anchors.fill: parent

        PointHandler {
            acceptedButtons: Qt.AllButtons
            onActiveChanged: if (root.host) root.host.pointerActive(active)
        }
    }
}
