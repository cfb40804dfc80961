import QtQuick
import TarvoTV
import TarvoTV.Guide

// A page with the EPG grid of one channel group under its category bar. Given the group to show
// first ("" for all channels) and the channel the cursor starts on; the bar opens the picker,
// whose choice changes the group. Up on the first row or Left at the window's start moves from
// the grid to the bar. OK on a channel opens the player (the grid's own way).
Rectangle {
    id: page
    objectName: "standaloneGuide"

    property string categoryId: ""
    property string channelId: ""
    readonly property StandaloneGuideState guide: logic
    readonly property EpgGridState gridState: gridLogic
    property var pickerSession: null

    function showPicker() {
        if (!logic.hasCategories || (page.pickerSession && !page.pickerSession.finished)) return
        const session = TvKeyboard.openView(page, Qt.resolvedUrl("GuideCategoryPicker.qml"), {
            objectName: "guideCategoryPicker", categories: logic.categories, currentId: logic.categoryId })
        const sheet = session ? session.view as GuideCategoryPicker : null
        if (!sheet) return
        sheet.picked.connect((id, name, all) => logic.choose(id, name, all))
        session.closed.connect(() => {
            if (!page) return
            page.pickerSession = null
            grid.takeFocus()
        })
        page.pickerSession = session
    }

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    StandaloneGuideState {
        id: logic
        categoryId: page.categoryId
    }
    EpgGridState {
        id: gridLogic
        categoryId: logic.categoryId
        initialChannelId: page.channelId
    }

    Rectangle {
        id: appBar
        width: parent.width
        height: 64
        color: TarvoColors.bgSecondary
        PageBackButton {
            id: back
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
        }
        StyledText {
            anchors.left: back.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.titleLarge
            color: "white"
            text: Strings.tr("guide", Strings.revision)
        }
    }
    GuideCategoryBar {
        id: bar
        anchors.top: appBar.bottom
        anchors.topMargin: TarvoSpacing.xs
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.lg
        label: logic.barLabel
        onTapped: page.showPicker()
        KeyNavigation.down: grid.gridFocus
    }
    EpgGridScreen {
        id: grid
        anchors.top: bar.bottom
        anchors.topMargin: TarvoSpacing.sm
        anchors.bottom: parent.bottom
        width: parent.width
        grid: gridLogic
        focus: true
        onKeyUnused: (key) => {
            if (key === Qt.Key_Up || key === Qt.Key_Left) bar.forceActiveFocus()
        }
    }
    Component.onCompleted: grid.takeFocus()
}
