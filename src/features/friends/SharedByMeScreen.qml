pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Friends

// The shares this user sent, each with its recipient and read receipt, and recall.
FriendsPageFrame {
    id: page
    objectName: "sharedByMeScreen"

    required property SharedByMeState sent

    title: Strings.tr("shared_by_me", Strings.revision)
    onRefreshRequested: page.sent.refresh()

    ManageSpinner { visible: page.sent.view === "loading"; anchors.horizontalCenter: parent.horizontalCenter }

    Column {
        objectName: "sharedByMeEmpty"
        visible: page.sent.view === "empty"
        width: page.bodyWidth
        topPadding: 120
        spacing: TarvoSpacing.md
        TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "outbox"; size: 64; color: TarvoColors.textTertiary }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.tr("nothing_sent_yet", Strings.revision)
            textStyle: TarvoType.titleMedium
        }
    }

    Repeater {
        model: page.sent.shares
        delegate: ShareListRow {
            id: sentRow
            width: page.bodyWidth
            sent: true
            buttons: [
                FriendsPill {
                    objectName: "shareRecall"
                    icon: "undo"
                    danger: true
                    label: Strings.tr("recall", Strings.revision)
                    onSelect: page.sent.recall(sentRow.index)
                }
            ]
        }
    }

    FriendsSnack { parent: page; toast: page.sent.toast }
}
