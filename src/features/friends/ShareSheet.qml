pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Friends

// The share-with-friends sheet: what is shared, the friends with their check marks, a note
// and the send button. Back or a tap outside closes it.
FocusScope {
    id: root
    objectName: "shareSheet"

    required property ShareSheetState sheet

    function close() {
        root.sheet.closed()
        const nav = root.RootNavigator.navigator
        if (!nav) return
        if (nav.currentPage === root) nav.pop()
        else nav.remove(root)
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: root.close()
    Component.onDestruction: root.sheet.closed()

    Connections {
        target: root.sheet
        function onCloseRequested() { root.close() }
    }

    TextController { id: noteInput }

    MouseArea {
        anchors.fill: parent
        onClicked: root.close()
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }

    Rectangle {
        id: panel
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 720)
        height: Math.min(parent.height * 0.8, body.implicitHeight + 2 * TarvoSpacing.lg)
        color: TarvoColors.bgSecondary
        radius: 20
        // Only the top corners are round.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: parent.color }
        MouseArea { anchors.fill: parent }

        DpadRescue {
            anchors.fill: parent
            focus: true
            Flickable {
                anchors.fill: parent
                anchors.margins: TarvoSpacing.lg
                clip: true
                contentHeight: body.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: body
                    width: parent.width
                    spacing: TarvoSpacing.md
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 40
                        height: 4
                        radius: 2
                        color: TarvoColors.textTertiary
                    }
                    StyledText {
                        text: Strings.tr("share_to_friend", Strings.revision)
                        textStyle: TarvoType.titleLarge
                    }
                    Row {
                        width: parent.width
                        spacing: TarvoSpacing.md
                        Rectangle {
                            width: 46
                            height: 46
                            radius: TarvoRadii.card
                            color: TarvoColors.bgTertiary
                            clip: true
                            Artwork {
                                anchors.fill: parent
                                url: root.sheet.logo
                                icon: root.sheet.kindIcon
                                decodeWidth: 96
                            }
                        }
                        StyledText {
                            objectName: "shareSheetTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 46 - TarvoSpacing.md
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: root.sheet.title
                            textFormat: Text.PlainText
                            textStyle: TarvoType.titleMedium
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: TarvoColors.bgTertiary }

                    ManageSpinner { visible: root.sheet.loading; anchors.horizontalCenter: parent.horizontalCenter }

                    Column {
                        objectName: "shareSheetNoFriends"
                        visible: root.sheet.noFriends
                        width: parent.width
                        spacing: TarvoSpacing.md
                        StyledText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: Strings.tr("no_friends_yet", Strings.revision)
                            textStyle: TarvoType.bodyMedium
                            color: TarvoColors.textSecondary
                        }
                        FriendsPill {
                            id: addFriendsButton
                            objectName: "shareSheetAddFriends"
                            anchors.horizontalCenter: parent.horizontalCenter
                            primary: true
                            label: Strings.tr("add_friends", Strings.revision)
                            onSelect: root.sheet.addFriends()
                        }
                    }

                    Repeater {
                        id: friendRows
                        model: root.sheet.friends
                        delegate: TarvoFocusable {
                            id: friendRow
                            required property int index
                            required property string name
                            required property string code
                            required property string initial
                            required property bool selected
                            objectName: "shareFriend" + index
                            width: body.width
                            borderRadius: TarvoRadii.card
                            onSelect: root.sheet.toggle(friendRow.index)
                            Item {
                                width: friendRow.width
                                implicitHeight: 56
                                FriendAvatar {
                                    id: rowAvatar
                                    anchors.left: parent.left
                                    anchors.leftMargin: TarvoSpacing.sm
                                    anchors.verticalCenter: parent.verticalCenter
                                    initial: friendRow.initial
                                }
                                Column {
                                    anchors.left: rowAvatar.right
                                    anchors.leftMargin: TarvoSpacing.md
                                    anchors.right: mark.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    StyledText {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        text: friendRow.name
                                        textFormat: Text.PlainText
                                        textStyle: TarvoType.titleMedium
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                    StyledText {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        text: friendRow.code
                                        textFormat: Text.PlainText
                                        textStyle: TarvoType.bodySmall
                                        horizontalAlignment: Text.AlignLeft
                                        color: TarvoColors.textSecondary
                                    }
                                }
                                TarvoIcon {
                                    id: mark
                                    objectName: "shareFriendMark"
                                    anchors.right: parent.right
                                    anchors.rightMargin: TarvoSpacing.sm
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: friendRow.selected ? "check_circle" : "radio_button_unchecked"
                                    size: 24
                                    color: friendRow.selected ? TarvoColors.accent : TarvoColors.textTertiary
                                }
                            }
                        }
                    }

                    TvTextField {
                        objectName: "shareNoteField"
                        visible: !root.sheet.loading && !root.sheet.noFriends
                        width: parent.width
                        controller: noteInput
                        label: Strings.tr("share_note_hint", Strings.revision)
                        maxLength: root.sheet.noteMaxLength
                    }
                    TarvoFocusable {
                        id: sendButton
                        objectName: "shareSend"
                        visible: !root.sheet.loading && !root.sheet.noFriends
                        width: parent.width
                        borderRadius: TarvoRadii.pill
                        onSelect: root.sheet.send(noteInput.text)
                        Rectangle {
                            width: sendButton.width
                            implicitHeight: 48
                            radius: TarvoRadii.pill
                            color: root.sheet.selectedCount > 0 ? TarvoColors.accent : TarvoColors.bgTertiary
                            StyledText {
                                objectName: "shareSendLabel"
                                anchors.centerIn: parent
                                visible: !root.sheet.sending
                                text: root.sheet.sendLabel
                                textFormat: Text.PlainText
                                textStyle: TarvoType.titleMedium
                                color: root.sheet.selectedCount > 0 ? TarvoColors.onAccent : "white"
                            }
                            ManageSpinner { anchors.centerIn: parent; visible: root.sheet.sending; scale: 0.6 }
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: Later.call(() => {
        const first = friendRows.count > 0 ? friendRows.itemAt(0) : null
        if (first) first.forceActiveFocus()
    })
}
