import QtQuick
import TarvoTV
import TarvoTV.Friends

// Asks for the two names of a friendship: what this user calls the friend, and what the friend
// sees this user as. Save answers both trimmed; Cancel, Escape, Back or a tap outside nothing.
FriendsDialogBox {
    id: dlg
    objectName: "friendNamesPrompt"

    required property FriendNamesPromptState prompt

    title: Strings.tr("name_this_friend", Strings.revision)
    onDismissed: dlg.prompt.cancel()

    Connections {
        target: dlg.prompt
        function onFinished() { dlg.close() }
    }

    TextController { id: nickInput; text: dlg.prompt.currentNick }
    TextController { id: aliasInput; text: dlg.prompt.currentAlias }

    TvTextField {
        objectName: "friendNickField"
        width: parent.width
        controller: nickInput
        label: Strings.tr("what_you_call_them", Strings.revision)
        hint: dlg.prompt.friendName
        maxLength: dlg.prompt.maxLength
    }
    TvTextField {
        objectName: "friendAliasField"
        width: parent.width
        controller: aliasInput
        label: Strings.tr("what_they_see_you_as", Strings.revision)
        hint: Strings.tr("optional_hint", Strings.revision)
        maxLength: dlg.prompt.maxLength
    }
    Row {
        anchors.right: parent.right
        spacing: TarvoSpacing.md
        TarvoDialogButton {
            id: cancelButton
            objectName: "friendNamesCancel"
            label: Strings.tr("cancel", Strings.revision)
            onPressed: dlg.prompt.cancel()
        }
        TarvoDialogButton {
            id: saveButton
            objectName: "friendNamesSave"
            label: Strings.tr("save", Strings.revision)
            onPressed: dlg.prompt.save(nickInput.text, aliasInput.text)
        }
    }
    Component.onCompleted: saveButton.forceActiveFocus()
}
