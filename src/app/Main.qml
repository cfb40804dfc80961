import QtQuick
import QtQuick.Window
import TarvoTV
import TarvoTV.App

// The app root: one window, the desktop keys, the focus guard and the one root navigator,
// whose first page is the root chain (first-run notice → root gate).
Window {
    id: root
    objectName: "appWindow"
    title: "TarvoTV"
    width: 1280
    height: 720
    visible: true
    color: TarvoColors.bgPrimary

    // Right-to-left languages turn the whole interface: the application's direction first, so
    // the toolkit's own controls follow, and every item below mirrors from it.
    AppLayoutDirection {
        rightToLeft: Strings.isRightToLeft
    }

    PaletteBackdrop {
        objectName: "backdrop"
        anchors.fill: parent
    }

    PcShellInput {
        id: shell
        objectName: "shellInput"
        anchors.fill: parent
        navigator: nav
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft // qmllint disable type
        LayoutMirroring.childrenInherit: true

        FocusSeatGuard {
            anchors.fill: parent
            focus: true

            RootNavigator {
                id: nav
                objectName: "rootNavigator"
                anchors.fill: parent
                focus: true
                isRoot: true
                initialPage: Component { RootChain {} }
            }
        }
    }
}
