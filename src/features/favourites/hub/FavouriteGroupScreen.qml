import QtQuick
import TarvoTV
import TarvoTV.Favourites

// One named group's page: the header with the group's name, its member count and the Manage
// button, and the members as live cards or posters. What it shows and does is
// FavouriteGroupState's; the page closes itself once when the group is deleted, also from under
// a page that covers it.
Rectangle {
    id: page
    objectName: "favouriteGroupPage"

    required property FavouriteGroupState logic
    readonly property alias focusScope: scope
    readonly property real card: page.logic.cardWidth
    readonly property real poster: page.logic.posterWidth * (page.logic.tvDevice ? 1.15 : 1)

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    function rescueFocus() {
        FocusKit.moveFocusFirst([grid.count > 0 ? grid.nodeAt(0) : null, header.actionButton, header.backButton])
    }
    // Whether a control holds the focus: a header button or a member's card (not the page or the
    // grid's view, which hold it after the members went).
    function onControl() {
        if (header.holdsFocus) return true
        const card = grid.focusedIndex >= 0 ? grid.nodeAt(grid.focusedIndex) : null
        return card !== null && card.activeFocus
    }
    function rescued() {
        page.rescueFocus()
        return true
    }
    // TV devices seat the focus on the first member once, trying over a few frames.
    function seatFirst(tries) {
        if (tries <= 0 || scope.activeFocus && page.Window.activeFocusItem !== scope) return
        if (grid.count > 0 && grid.focusIndex(0)) return
        scope.afterFrame(function () { page.seatFirst(tries - 1) })
    }

    Component.onCompleted: scope.afterFrame(function () {
        page.logic.begin()
        if (page.logic.tvDevice) page.seatFirst(11)
        else if (!page.activeFocus) FocusKit.moveFocus(header.actionButton)
    })
    Component.onDestruction: page.logic.end()

    Connections {
        target: page.logic
        function onLeave() {
            scope.afterFrame(function () {
                const nav = page.RootNavigator.navigator
                if (!nav) return
                if (page.RootNavigator.isCurrent) nav.pop()
                else nav.remove(page)
            })
        }
        function onManageReturned() {
            scope.afterFrame(function () {
                const item = page.Window.activeFocusItem
                if (!item || item === scope || item === rescue) FocusKit.moveFocus(header.actionButton)
            })
        }
        function onSnack(text) {
            snack.text = text
            snackTimer.restart()
        }
    }

    HeldOkGuard {
        anchors.fill: parent

        DpadRescue {
            id: rescue
            anchors.fill: parent
            focus: true
            upHandler: function () {
                if (!page.onControl()) return page.rescued()
                if (FocusKit.moveFocusDirectionally(FocusKit.Up)) return true
                if (!header.holdsFocus) FocusKit.moveFocus(header.actionButton)
                return true
            }
            // Nothing below the header of an empty group: Down stays.
            downHandler: function () {
                if (!page.onControl()) return page.rescued()
                return header.holdsFocus && grid.count === 0
            }
            leftHandler: function () { return page.onControl() ? false : page.rescued() }
            rightHandler: function () { return page.onControl() ? false : page.rescued() }
            onLost: page.rescueFocus()

            HubFocusScope {
                id: scope
                objectName: "groupFocusScope"
                anchors.fill: parent
                anchors.leftMargin: inset.left
                anchors.rightMargin: inset.right
                anchors.topMargin: inset.top
                anchors.bottomMargin: inset.bottom
                focus: true
                memory: page.logic.memory
                fallbackItem: header.actionButton
                body: grid
                mirrored: Strings.isRightToLeft

                readonly property var inset: HubRules.overscan(page.width, page.height, page.logic.tvDevice)

                HubHeader {
                    id: header
                    width: parent.width
                    title: page.logic.title
                    subtitle: page.logic.subtitle
                    actionIcon: "tune"
                    actionLabel: Strings.tr("manage", Strings.revision)
                    backName: "groupBack"
                    actionName: "groupManage"
                    onAction: page.logic.openManage()
                }

                HubGrid {
                    id: grid
                    anchors.top: header.bottom
                    anchors.topMargin: 4
                    anchors.bottom: parent.bottom
                    width: parent.width
                    visible: count > 0
                    hub: page.logic
                    rail: "group"
                    model: page.logic.items
                    minTile: page.logic.channels ? 0.85 * page.card : page.poster
                    maxTile: page.logic.channels ? 1.5 * page.card : 1.5 * page.poster
                    rowHeight: page.logic.channels ? HubRules.liveHeightFor(tileWidth) : HubRules.posterHeightFor(tileWidth)
                    upAction: function () { return FocusKit.moveFocus(header.actionButton) }
                }

                ManageSpinner {
                    objectName: "groupLoading"
                    anchors.centerIn: grid
                    visible: page.logic.loading
                }
                StyledText {
                    objectName: "groupEmpty"
                    anchors.centerIn: grid
                    visible: !page.logic.loading && page.logic.count === 0
                    textStyle: TarvoType.bodyLarge
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: TarvoColors.textTertiary
                    text: Strings.tr("group_empty", Strings.revision)
                }
            }
        }
    }

    Rectangle {
        objectName: "groupSnack"
        visible: snackTimer.running && snack.text !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xl
        width: snack.implicitWidth + 2 * TarvoSpacing.lg
        height: snack.implicitHeight + 2 * TarvoSpacing.md
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        StyledText {
            id: snack
            anchors.centerIn: parent
            textStyle: TarvoType.bodyMedium
            textFormat: Text.PlainText
            color: "white"
        }
        Timer { id: snackTimer; interval: 3000 }
    }
}
