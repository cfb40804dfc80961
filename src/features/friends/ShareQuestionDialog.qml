pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Friends

// Which of several channels or titles a share meant (one row each, the first focused), or why
// it cannot be opened (no rows; its one button is focused). The button, Back or a tap outside
// answer nothing.
FriendsDialogBox {
    id: dlg
    objectName: "shareQuestion"

    required property ShareQuestionState question

    title: dlg.question.title
    onDismissed: dlg.question.dismiss()

    Connections {
        target: dlg.question
        function onFinished() { dlg.close() }
    }

    StyledText {
        objectName: "shareQuestionBody"
        width: parent.width
        wrapMode: Text.WordWrap
        text: dlg.question.body
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
        horizontalAlignment: Text.AlignLeft
        color: TarvoColors.textSecondary
    }
    Flickable {
        width: parent.width
        height: Math.min(choices.implicitHeight, 360)
        visible: dlg.question.rows.length > 0
        clip: true
        contentHeight: choices.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: choices
            width: parent.width
            spacing: TarvoSpacing.sm
            Repeater {
                id: choiceRows
                model: dlg.question.rows
                delegate: TarvoFocusable {
                    id: choice
                    required property int index
                    required property string modelData
                    objectName: "shareChoice" + index
                    width: choices.width
                    borderRadius: TarvoRadii.card
                    onSelect: dlg.question.choose(choice.index)
                    Rectangle {
                        width: choice.width
                        implicitHeight: label.implicitHeight + 2 * TarvoSpacing.md
                        radius: TarvoRadii.card
                        color: TarvoColors.bgTertiary
                        StyledText {
                            id: label
                            x: TarvoSpacing.md
                            width: parent.width - 2 * TarvoSpacing.md
                            anchors.verticalCenter: parent.verticalCenter
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: choice.modelData
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodyLarge
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
        }
    }
    TarvoDialogButton {
        id: button
        objectName: "shareQuestionButton"
        anchors.right: parent.right
        label: dlg.question.buttonText
        onPressed: dlg.question.dismiss()
    }
    Component.onCompleted: {
        const first = choiceRows.count > 0 ? choiceRows.itemAt(0) : null
        if (first) first.forceActiveFocus()
        else button.forceActiveFocus()
    }
}
