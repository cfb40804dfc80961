pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Friends

// The shares friends sent: open one, accept the new ones, dismiss any.
FriendsPageFrame {
    id: page
    objectName: "sharedWithMeScreen"

    required property SharedWithMeState shared

    title: Strings.tr("shared_with_me", Strings.revision)
    onRefreshRequested: page.shared.refresh()

    ManageSpinner { visible: page.shared.view === "loading"; anchors.horizontalCenter: parent.horizontalCenter }

    Column {
        objectName: "sharedWithMeEmpty"
        visible: page.shared.view === "empty"
        width: page.bodyWidth
        topPadding: 120
        spacing: TarvoSpacing.md
        TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "inbox"; size: 64; color: TarvoColors.textTertiary }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.tr("nothing_shared_yet", Strings.revision)
            textStyle: TarvoType.titleMedium
        }
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Strings.tr("nothing_shared_hint", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
        }
    }

    Repeater {
        model: page.shared.shares
        delegate: ShareListRow {
            id: shareRow
            width: page.bodyWidth
            onOpened: (row) => page.shared.open(row)
            buttons: [
                FriendsPill {
                    objectName: "shareAccept"
                    visible: shareRow.unseen
                    primary: true
                    label: Strings.tr("accept", Strings.revision)
                    onSelect: page.shared.accept(shareRow.index)
                },
                FriendsPill {
                    objectName: "shareDismiss"
                    secondary: true
                    label: Strings.tr("dismiss", Strings.revision)
                    onSelect: page.shared.dismiss(shareRow.index)
                }
            ]
        }
    }
}
