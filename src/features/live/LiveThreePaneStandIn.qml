import QtQuick
import TarvoTV
import TarvoTV.Live

// The wide body until the real panes land: the categories (with the guide entry), the selected
// list's channels, and the channel chosen for preview.
Item {
    id: panes
    required property LiveScreenState screenState
    property Component remindersBody: null
    readonly property Item firstEntry: channelList.count > 0 ? channelList.itemAtIndex(0) : null

    readonly property bool shared: screenState.selectedId === "__shared_with_me__"
                                   || screenState.selectedId === "__shared_by_me__"

    Row {
        anchors.fill: parent
        anchors.margins: TarvoSpacing.md
        spacing: TarvoSpacing.md

        Column {
            id: rail
            width: Math.round(parent.width * 0.22)
            height: parent.height
            spacing: TarvoSpacing.xs
            TarvoFocusable {
                id: guideEntry
                objectName: "liveGuideEntry"
                width: parent.width
                height: 44
                onSelect: panes.screenState.selectMode(LiveScreenState.Guide)
                Rectangle {
                    anchors.fill: parent
                    radius: TarvoRadii.card
                    color: guideEntry.focused ? TarvoColors.bgTertiary : "transparent"
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: TarvoSpacing.md
                        spacing: TarvoSpacing.sm
                        TarvoIcon { name: "event_note"; size: 20 }
                        StyledText { textStyle: TarvoType.bodyMedium; text: Strings.tr("guide") } // qmllint disable type
                    }
                }
            }
            LiveStandInList {
                id: categoryList
                objectName: "liveCategoryList"
                width: parent.width
                height: parent.height - guideEntry.height - parent.spacing
                model: panes.screenState.categories
                onChosen: function(index, rowId, label) { panes.screenState.selectCategory(rowId, label) }
            }
        }

        Rectangle { width: 1; height: parent.height; color: TarvoColors.bgTertiary }

        Item {
            id: middle
            width: Math.round(parent.width * 0.36)
            height: parent.height
            Loader {
                anchors.fill: parent
                active: panes.screenState.selectedId === "__reminders__"
                sourceComponent: panes.remindersBody ? panes.remindersBody : remindersStandIn
            }
            Component {
                id: remindersStandIn
                EmptyState { objectName: "liveRemindersStandIn"; icon: "notifications_active"; title: Strings.tr("reminders") } // qmllint disable type
            }
            Column {
                anchors.fill: parent
                visible: panes.screenState.selectedId !== "__reminders__"
                spacing: TarvoSpacing.sm
                // The sent and received sides of the shared lists.
                Row {
                    visible: panes.shared
                    height: visible ? 40 : 0
                    spacing: TarvoSpacing.sm
                    LiveHeaderButton {
                        objectName: "liveSharedReceived"
                        width: 160; height: 40
                        label: Strings.tr("shared_with_me") // qmllint disable type
                        iconName: "call_received"
                        onSelect: panes.screenState.selectMode(LiveScreenState.SharedWithMe)
                    }
                    LiveHeaderButton {
                        objectName: "liveSharedSent"
                        width: 160; height: 40
                        label: Strings.tr("shared_by_me") // qmllint disable type
                        iconName: "call_made"
                        onSelect: panes.screenState.selectMode(LiveScreenState.SharedByMe)
                    }
                }
                LiveStandInList {
                    id: channelList
                    objectName: "liveChannelList"
                    width: parent.width
                    height: parent.height - (panes.shared ? 48 : 0)
                    title: panes.screenState.railLabel
                    model: panes.screenState.channels
                    onChosen: function(index) { panes.screenState.previewChannelAt(index) }
                }
            }
        }

        Rectangle { width: 1; height: parent.height; color: TarvoColors.bgTertiary }

        LivePreviewStandIn {
            width: parent.width - rail.width - middle.width - 2 - 4 * parent.spacing
            height: parent.height
            screenState: panes.screenState
        }
    }
}
