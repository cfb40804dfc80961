pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Friends

// The friends page: the own name and share code, adding a friend by code, the requests
// received and sent, and the friends; the bar leads to the shares sent and received.
FriendsPageFrame {
    id: page
    objectName: "friendsScreen"

    required property FriendsScreenState friends

    title: Strings.tr("friends", Strings.revision)
    onRefreshRequested: page.friends.refresh()

    actions: [
        FriendsRoundButton {
            objectName: "friendsOutbox"
            icon: "outbox"
            onSelect: page.friends.openSharedByMe()
        },
        FriendsRoundButton {
            objectName: "friendsInbox"
            icon: "inbox"
            badge: page.friends.unseenShares
            onSelect: page.friends.openSharedWithMe()
        }
    ]

    // The own card.
    Rectangle {
        width: page.bodyWidth
        height: card.implicitHeight + 2 * TarvoSpacing.lg
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        Column {
            id: card
            x: TarvoSpacing.lg
            y: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            spacing: TarvoSpacing.sm
            ManageSpinner { visible: page.friends.profileState === "loading" }
            StyledText {
                objectName: "friendsProfileNotice"
                visible: page.friends.profileState === "error" || page.friends.profileState === "offline"
                width: parent.width
                wrapMode: Text.WordWrap
                text: Strings.tr(page.friends.profileState === "error" ? "friends_load_error" : "friends_offline", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
            Row {
                visible: page.friends.profileState === "ready"
                spacing: TarvoSpacing.sm
                StyledText {
                    objectName: "friendsMyName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.friends.profileName
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleLarge
                }
                FriendsRoundButton {
                    objectName: "friendsEditName"
                    icon: "edit"
                    onSelect: page.friends.editName()
                }
            }
            StyledText {
                visible: page.friends.profileState === "ready"
                text: Strings.tr("your_share_code", Strings.revision)
                textStyle: TarvoType.labelSmall
                color: TarvoColors.textSecondary
            }
            TarvoFocusable {
                objectName: "friendsCopyCode"
                visible: page.friends.profileState === "ready"
                borderRadius: TarvoRadii.card
                onSelect: page.friends.copyCode()
                Row {
                    spacing: TarvoSpacing.sm
                    padding: TarvoSpacing.xs
                    StyledText {
                        objectName: "friendsMyCode"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.friends.shareCode
                        textFormat: Text.PlainText
                        textStyle: TarvoType.mono
                        font.bold: true
                        font.pixelSize: 28
                    }
                    TarvoIcon { anchors.verticalCenter: parent.verticalCenter; name: "content_copy"; size: 20 }
                }
            }
            StyledText {
                visible: page.friends.profileState === "ready"
                width: parent.width
                wrapMode: Text.WordWrap
                text: Strings.tr("share_code_hint", Strings.revision)
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
            }
        }
    }

    // Adding a friend by code.
    Row {
        width: page.bodyWidth
        spacing: TarvoSpacing.md
        TvTextField {
            id: codeField
            objectName: "friendCodeField"
            width: parent.width - addButton.width - TarvoSpacing.md
            controller: page.friends.codeInput
            label: Strings.tr("enter_friend_code", Strings.revision)
            hint: "tarvo-tv-"
            keyboardType: "number"
            maxLength: page.friends.codeLimit
        }
        FriendsPill {
            id: addButton
            objectName: "friendAdd"
            anchors.bottom: codeField.bottom
            implicitHeight: 48
            primary: true
            label: Strings.tr("add", Strings.revision)
            busy: page.friends.adding
            onSelect: page.friends.addByCode()
        }
    }

    ManageSpinner { visible: page.friends.listState === "loading" }
    StyledText {
        visible: page.friends.listState === "error"
        text: Strings.tr("friends_load_error", Strings.revision)
        textStyle: TarvoType.bodyMedium
        color: TarvoColors.textSecondary
    }

    Repeater {
        model: page.friends.rows
        delegate: FriendListRow {
            width: page.bodyWidth
            onEditNames: (row) => page.friends.editNames(row)
            onRemove: (row) => page.friends.remove(row)
            onRespond: (row, accept) => page.friends.respond(row, accept)
        }
    }

    FriendsSnack { parent: page; toast: page.friends.toast }
}
