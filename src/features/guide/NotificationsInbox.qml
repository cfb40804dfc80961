pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV
import TarvoTV.Guide

// The notifications inbox page: headed sections of tiles (update, shares, friend requests, sent
// requests, upcoming reminders), each with its action buttons; an empty state when there is
// nothing. Only the first tile's first button takes the focus. Leaving the page acknowledges
// every notification (the state does it when the page goes).
Rectangle {
    id: page
    objectName: "notificationsInbox"

    readonly property NotificationsInboxState inbox: logic

    // The first tile's first button, else the back arrow.
    function takeFocus() {
        if (logic.empty) back.forceActiveFocus()
        else list.forceActiveFocus()
    }

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    NotificationsInboxState {
        id: logic
        // The tiles arrive after the page opened: focus moves from the back arrow to them.
        onChanged: if (!logic.empty && back.activeFocus) list.forceActiveFocus()
        onOpenGuideRequested: (categoryId, streamId) => {
            const nav = page.RootNavigator.navigator
            if (nav) nav.push(guidePage, { categoryId: categoryId, channelId: streamId })
        }
    }
    Component {
        id: guidePage
        StandaloneGuideScreen {}
    }

    DpadRescue {
        id: rescue
        anchors.fill: parent
        focus: true
        onLost: page.takeFocus()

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
                KeyNavigation.down: list
            }
            StyledText {
                anchors.left: back.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.titleLarge
                color: "white"
                text: Strings.tr("notifications", Strings.revision)
            }
        }

        EmptyState {
            objectName: "inboxEmpty"
            anchors.top: appBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            visible: logic.empty
            icon: "notifications_off"
            title: logic.emptyText
        }

        ListView {
            id: list
            // Page Up and Page Down move a screenful of rows.
            Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
            objectName: "inboxList"
            anchors.top: appBar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            topMargin: 8
            bottomMargin: 40
            clip: true
            visible: !logic.empty
            model: logic.tiles
            keyNavigationEnabled: false
            focus: true
            delegate: FocusScope {
                id: tile
                required property int index
                required property string heading
                required property string icon
                required property string title
                required property string subtitle
                required property string primary
                required property string secondary
                required property string dismiss
                required property bool first
                width: ListView.view.width
                height: tileColumn.implicitHeight
                focus: tile.first
                Column {
                    id: tileColumn
                    width: parent.width
                    spacing: 0
                    StyledText {
                        // On the reading side (mirrored right to left).
                        anchors.left: parent.left
                        visible: tile.heading !== ""
                        topPadding: tile.index === 0 ? 0 : 16
                        bottomPadding: 8
                        textStyle: TarvoType.labelSmall
                        font.letterSpacing: Strings.letterSpacing(1.1, Strings.revision)
                        color: TarvoColors.textTertiary
                        text: tile.heading.toUpperCase()
                    }
                    Rectangle {
                        width: parent.width
                        height: 72
                        radius: TarvoRadii.card
                        color: TarvoColors.bgSecondary
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 8
                            spacing: 12
                            TarvoIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: tile.icon
                                size: 22
                                color: TarvoColors.accent
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 22 - buttons.width - 24
                                StyledText {
                                    width: parent.width
                                    textStyle: TarvoType.titleMedium
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    horizontalAlignment: Text.AlignLeft
                                    text: tile.title
                                }
                                StyledText {
                                    width: parent.width
                                    textStyle: TarvoType.bodySmall
                                    textFormat: Text.PlainText
                                    color: TarvoColors.textSecondary
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    horizontalAlignment: Text.AlignLeft
                                    text: tile.subtitle
                                }
                            }
                            Row {
                                id: buttons
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                TarvoDialogButton {
                                    id: primaryButton
                                    objectName: "inboxPrimary" + tile.index
                                    visible: tile.primary !== ""
                                    label: tile.primary
                                    focus: tile.first && visible
                                    onPressed: logic.act(tile.index, "primary")
                                }
                                TarvoDialogButton {
                                    id: secondaryButton
                                    objectName: "inboxSecondary" + tile.index
                                    visible: tile.secondary !== ""
                                    label: tile.secondary
                                    focus: tile.first && visible && !primaryButton.visible
                                    onPressed: logic.act(tile.index, "secondary")
                                }
                                TarvoDialogButton {
                                    objectName: "inboxDismiss" + tile.index
                                    label: tile.dismiss
                                    focus: tile.first && !primaryButton.visible && !secondaryButton.visible
                                    onPressed: logic.act(tile.index, "dismiss")
                                }
                            }
                        }
                    }
                    Item { width: 1; height: 8 }
                }
            }
        }

    }

    StyledText {
        objectName: "inboxMessage"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.lg
        anchors.horizontalCenter: parent.horizontalCenter
        visible: logic.message !== ""
        text: logic.message
    }
    Component.onCompleted: page.takeFocus()
}
