import QtQuick
import TarvoTV

// One row of the friends list: a section title, a request received (accept, decline), a
// request sent (pending), a friend (edit names, remove) or the no-friends hint.
Item {
    id: row

    required property int index
    required property string kind
    required property string name
    required property string detail
    required property string initial

    signal editNames(int row)
    signal remove(int row)
    signal respond(int row, bool accept)

    readonly property bool person: kind === "incoming" || kind === "pending" || kind === "friend"
    implicitHeight: person ? 64 : text.implicitHeight + TarvoSpacing.sm

    StyledText {
        id: text
        visible: !row.person
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        wrapMode: Text.WordWrap
        text: row.name
        textFormat: Text.PlainText
        textStyle: row.kind === "heading" ? TarvoType.titleMedium : TarvoType.bodyMedium
        color: row.kind === "heading" ? "white" : TarvoColors.textSecondary
    }

    Rectangle {
        visible: row.person
        anchors.fill: parent
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary
        FriendAvatar {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            initial: row.initial
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.right: buttons.left
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                objectName: "friendRowName"
                width: parent.width
                elide: Text.ElideRight
                text: row.name
                textFormat: Text.PlainText
                textStyle: TarvoType.titleMedium
                horizontalAlignment: Text.AlignLeft
                color: row.kind === "pending" ? TarvoColors.textSecondary : "white"
            }
            StyledText {
                width: parent.width
                elide: Text.ElideRight
                text: row.detail
                textFormat: Text.PlainText
                textStyle: TarvoType.bodySmall
                horizontalAlignment: Text.AlignLeft
                color: TarvoColors.textSecondary
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            spacing: TarvoSpacing.sm
            StyledText {
                visible: row.kind === "pending"
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("pending", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
            FriendsRoundButton {
                objectName: "friendAccept"
                visible: row.kind === "incoming"
                icon: "check"
                onSelect: row.respond(row.index, true)
            }
            FriendsRoundButton {
                objectName: "friendDecline"
                visible: row.kind === "incoming"
                icon: "close"
                onSelect: row.respond(row.index, false)
            }
            FriendsRoundButton {
                objectName: "friendEditNames"
                visible: row.kind === "friend"
                icon: "badge"
                onSelect: row.editNames(row.index)
            }
            FriendsRoundButton {
                objectName: "friendRemove"
                visible: row.kind === "friend"
                icon: "person_remove"
                onSelect: row.remove(row.index)
            }
        }
    }
}
