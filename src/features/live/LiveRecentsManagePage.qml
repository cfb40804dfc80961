pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Live

// The page that removes chosen channels from the live recents: tick rows, then remove them.
FocusScope {
    id: page
    objectName: "liveRecentsManage"
    property bool showAppBar: true
    readonly property string title: Strings.tr("live_recents_manage", Strings.revision)

    LiveRecentsManageState {
        id: logic
        onMessage: (text) => snack.show(text, 0)
    }

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    focus: true
    Component.onCompleted: Later.call(() => {
        const first = list.itemAtIndex(0)
        if (first) first.forceActiveFocus()
    })

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }
    StyledText {
        id: heading
        x: TarvoSpacing.lg
        y: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        textStyle: TarvoType.titleLarge
        color: TarvoColors.heading
        text: page.title
    }
    Item {
        anchors.top: heading.bottom
        anchors.topMargin: TarvoSpacing.md
        anchors.bottom: parent.bottom
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg

        BusyIndicator { visible: logic.phase === "loading"; anchors.centerIn: parent }
        StyledText {
            objectName: "liveRecentsEmpty"
            visible: logic.phase === "empty"
            anchors.centerIn: parent
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            text: Strings.tr("live_recents_manage_empty", Strings.revision)
        }
        StyledText {
            id: hint
            visible: logic.phase === "list"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            text: Strings.tr("live_recents_manage_hint", Strings.revision)
        }
        ListView {
            id: list
            // Page Up and Page Down move a screenful of rows.
            Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
            objectName: "liveRecentsList"
            visible: logic.phase === "list"
            anchors.top: hint.bottom
            anchors.topMargin: TarvoSpacing.sm
            anchors.bottom: removeButton.top
            anchors.bottomMargin: TarvoSpacing.sm
            width: parent.width
            clip: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            model: logic.rows
            delegate: TarvoFocusable {
                id: tick
                required property int index
                required property string identity
                required property string name
                required property bool ticked
                objectName: "liveRecentTick_" + identity
                width: list.width
                height: 48
                onSelect: logic.toggle(index)
                onFocusedChanged: if (focused) list.positionViewAtIndex(index, ListView.Contain)
                Rectangle {
                    anchors.fill: parent
                    color: tick.ticked ? Qt.alpha(TarvoColors.accent, 0.2) : "transparent"
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: TarvoSpacing.md
                        spacing: TarvoSpacing.md
                        TarvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: tick.ticked ? "check_box" : "check_box_outline_blank"
                            color: tick.ticked ? TarvoColors.accent : TarvoColors.textSecondary
                        }
                        StyledText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 48
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodyLarge
                            text: tick.name
                        }
                    }
                }
            }
        }
        TarvoFocusable {
            id: removeButton
            objectName: "liveRecentsRemove"
            visible: logic.phase === "list"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: TarvoSpacing.lg
            width: parent.width
            height: 48
            onSelect: logic.removeTicked()
            Rectangle {
                anchors.fill: parent
                radius: TarvoRadii.card
                color: logic.tickedCount > 0 ? TarvoColors.error : TarvoColors.bgTertiary
                StyledText {
                    anchors.centerIn: parent
                    textStyle: TarvoType.bodyLarge
                    font.weight: Font.Bold
                    color: "white"
                    text: logic.buttonText
                }
            }
        }
    }
    LiveSnack {
        id: snack
        anchors.bottomMargin: 80
    }
}
