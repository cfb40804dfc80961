import QtQuick
import TarvoTV
import TarvoTV.Settings

// The frame of a settings page: the back arrow and the title, an optional fixed element, then
// the rows in a list that scrolls (8 px above and below them), and the page's snack bar. The
// desktop back keys pop the page like the arrow; the arrows move focus between the rows.
FocusScope {
    id: frame

    property string title: ""
    property Component header: null
    // Where the list starts; 0 opens it at the top.
    property real initialScrollOffset: 0
    default property alias rows: column.data
    readonly property alias list: flick
    // The fixed element above the rows, once made.
    readonly property Item headerItem: headerLoader.item as Item

    function snack(text) { snackBar.show(text, 0) }
    // Opens the next page on the navigator that holds this one; the page is not waited for.
    function push(page, properties) {
        const nav = frame.RootNavigator.navigator
        return nav ? nav.push(page, properties || {}) : null
    }
    function pushDialog(page, properties) {
        const nav = frame.RootNavigator.navigator
        return nav ? nav.pushDialog(page, properties || {}) : null
    }
    // The list starts at the initial offset as soon as its rows are tall enough to scroll there.
    property bool startReached: initialScrollOffset <= 0
    function startScrolled() {
        if (frame.startReached) return
        const room = Math.max(0, flick.contentHeight - flick.height)
        flick.contentY = Math.min(frame.initialScrollOffset, room)
        if (room >= frame.initialScrollOffset) frame.startReached = true
    }

    focus: true
    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: TarvoSpacing.lg
            anchors.topMargin: TarvoSpacing.lg
            spacing: TarvoSpacing.md
            PageBackButton {}
            StyledText {
                objectName: "settingsPageTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: frame.title
                textStyle: TarvoType.displaySmall
            }
        }
        Loader {
            id: headerLoader
            anchors.top: bar.bottom
            anchors.topMargin: TarvoSpacing.sm
            anchors.left: parent.left
            anchors.right: parent.right
            // No height of its own: the loader takes the element's, so a header that wraps its
            // text to the width sizes itself without a loop.
            sourceComponent: frame.header
        }
        Flickable {
            id: flick
            objectName: "settingsList"
            anchors.top: headerLoader.bottom
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 2 * TarvoSpacing.lg, 1100)
            clip: true
            contentHeight: column.height + 2 * TarvoSpacing.sm
            boundsBehavior: Flickable.StopAtBounds
            onContentHeightChanged: frame.startScrolled()
            onHeightChanged: frame.startScrolled()
            Column {
                id: column
                y: TarvoSpacing.sm
                width: flick.width
            }
        }
    }

    SettingsSnack { id: snackBar }
    Component.onCompleted: Later.call(frame.startScrolled)
}
