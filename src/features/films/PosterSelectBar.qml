pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// The bar under a multi-selected poster list: how many are selected, then remove, add to
// favourites, my list and done, wrapping onto a second line when the screen is narrow. The tab
// gives the count, the busy flag and the actions (functions; null for one it does not offer).
Item {
    id: bar

    property int selectedCount: 0
    property bool busy: false
    property string removeLabel: "select_remove"
    property var removeAction: null
    property var favouriteAction: null
    property var myListAction: null
    property var doneAction: null

    readonly property alias rules: rules

    implicitWidth: 640
    implicitHeight: Math.max(status.implicitHeight, actionsFlow.implicitHeight)

    // The action at `index`, for the tab's own focus placement.
    function actionItem(index) { return repeater.itemAt(index) }

    PosterSelectBarState {
        id: rules
        selectedCount: bar.selectedCount
        busy: bar.busy
        removeLabel: bar.removeLabel
        given: [typeof bar.removeAction === "function", typeof bar.favouriteAction === "function",
                typeof bar.myListAction === "function", typeof bar.doneAction === "function"]
    }

    StyledText {
        id: status
        objectName: "selectBarStatus"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        textStyle: TarvoType.titleMedium
        text: rules.statusText
    }

    // Left and Right between the four actions, stopping at either end; every other key, and any
    // key while none of them is focused, goes on to the screen.
    Item {
        id: keys
        anchors.left: status.right
        anchors.leftMargin: TarvoSpacing.lg
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: actionsFlow.implicitHeight

        Keys.onPressed: (event) => {
            let from = -1
            for (let i = 0; i < repeater.count; ++i) {
                if (repeater.itemAt(i).activeFocus) from = i
            }
            const to = rules.step(from, event.key, keys.LayoutMirroring.enabled)
            event.accepted = to >= 0
            if (to >= 0) repeater.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
        }

        Flow {
            id: actionsFlow
            width: parent.width
            spacing: 8

            Repeater {
                id: repeater
                model: 4
                CatalogPill {
                    id: pill
                    required property int index
                    readonly property var spec: rules.actions[index]
                    readonly property color ink: pill.spec.dimmed ? TarvoColors.textTertiary : "white"
                    objectName: "selectBar_" + index
                    icon: pill.spec.icon
                    label: pill.spec.label
                    fill: pill.spec.tone === "danger" ? TarvoColors.dangerPill
                        : pill.spec.tone === "normal" ? TarvoColors.bgTertiary : TarvoColors.bgSecondary
                    iconColor: pill.ink
                    labelColor: pill.ink
                    onSelect: {
                        if (!rules.runs(pill.index)) return
                        const actions = [bar.removeAction, bar.favouriteAction, bar.myListAction, bar.doneAction]
                        actions[pill.index]()
                    }
                }
            }
        }
    }
}
