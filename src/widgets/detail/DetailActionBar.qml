pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The main actions of a title page in one row of large buttons. On the wide layout the buttons
// the row cannot hold are drawn icon-only (share first, then group, my list and favourite; play
// never), and a folded button shows its label in a caption while it has the keyboard's focus.
// `actions` are the maps of DetailActionSpec in display order; a select emits `triggered`, and
// the page calls restoreFocus once an action that asks for it has ended.
Item {
    id: bar

    property var actions: []
    property real screenWidth: Window.width
    property Item footer: null

    signal triggered(string id)

    readonly property bool wide: DetailKit.isWide(screenWidth)
    readonly property var folded: DetailKit.foldFor(actions, width, screenWidth)

    // The button of an action, or null.
    function button(id: string): Item {
        for (let i = 0; i < buttons.count; ++i) {
            const b = buttons.itemAt(i)
            if (b && b.actionId === id) return b
        }
        return null
    }
    // After the next frame, when the page is still on top, the action's button takes the focus back.
    function restoreFocus(id: string) {
        Later.call(() => {
            const b = bar.button(id)
            if (!b || !bar.visible || b.activeFocus) return
            if (bar.RootNavigator.navigator !== null && !bar.RootNavigator.isCurrent) return
            b.forceActiveFocus()
        })
    }

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: bar.width
        spacing: 8

        DetailButtonRow {
            id: row
            width: bar.width
            screenWidth: bar.screenWidth

            Repeater {
                id: buttons
                model: bar.actions

                DetailAction {
                    id: actionButton
                    required property var modelData
                    readonly property string actionId: modelData.id
                    readonly property bool isFolded: bar.folded.indexOf(actionId) >= 0

                    objectName: "detail:" + actionId
                    icon: modelData.icon
                    label: modelData.label
                    primary: modelData.primary
                    active: modelData.active
                    autofocus: modelData.autofocus
                    semanticLabel: modelData.semanticLabel
                    iconOnly: isFolded
                    minWidth: actionId === "play" && bar.wide ? 150 : 0
                    activeColor: actionId === "favourite" ? TarvoColors.error : TarvoColors.accent
                    action: modelData.enabled ? (() => bar.triggered(actionButton.actionId)) : null

                    Rectangle {
                        objectName: "foldCaption:" + actionButton.actionId
                        parent: actionButton
                        visible: actionButton.isFolded && actionButton.focused && !actionButton.hovered
                        z: 30
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.bottom
                        anchors.topMargin: 4
                        width: captionText.implicitWidth + 16
                        height: captionText.implicitHeight + 6
                        radius: 6
                        color: TarvoColors.bgSecondary
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.14)
                        StyledText {
                            id: captionText
                            anchors.centerIn: parent
                            text: actionButton.label
                            textStyle: TarvoType.bodySmall
                            font.weight: 600
                            color: "white"
                            wrapMode: Text.NoWrap
                        }
                    }
                }
            }
        }

        Item {
            width: bar.width
            visible: bar.footer !== null
            height: bar.footer ? bar.footer.implicitHeight : 0
            children: bar.footer ? [bar.footer] : []
        }
    }
}
