import QtQuick
import TarvoTV

// The take-over question: the holder's playlist mark and what the other room is doing, what taking
// the line over does, the playlists free instead, "Choose another" (focused first) and "Take it
// over" (red when it ends a recording). Escape, Back or a tap outside choose another.
FocusScope {
    id: dialog
    objectName: "takeOverDialog"

    required property TakeOverDialogState question

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (nav && nav.currentPage === dialog) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.question.answer(false)

    Connections {
        target: dialog.question
        function onFinished() { dialog.close() }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: dialog.question.answer(false)
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TarvoSpacing.xl, 560)
        height: box.implicitHeight + 2 * TarvoSpacing.xl
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: box
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.xl
            y: TarvoSpacing.xl
            width: parent.width - 2 * TarvoSpacing.xl
            spacing: 10
            Row {
                width: parent.width
                spacing: TarvoSpacing.sm
                TarvoIcon {
                    objectName: "takeOverMark"
                    anchors.verticalCenter: parent.verticalCenter
                    name: dialog.question.icon !== "" ? dialog.question.icon : "live_tv"
                    size: 20
                    color: dialog.question.colour
                }
                StyledText {
                    objectName: "takeOverHeading"
                    width: parent.width - 20 - TarvoSpacing.sm
                    textStyle: TarvoType.titleMedium
                    color: "white"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignLeft
                    text: dialog.question.heading
                }
            }
            StyledText {
                objectName: "takeOverSentence"
                width: parent.width
                textStyle: TarvoType.bodyLarge
                color: "white"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                text: dialog.question.sentence
            }
            StyledText {
                objectName: "takeOverHint"
                width: parent.width
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                text: dialog.question.hint
            }
            StyledText {
                objectName: "takeOverFree"
                visible: dialog.question.freeNow !== ""
                width: parent.width
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                text: dialog.question.freeNow
            }
            Item { width: 1; height: TarvoSpacing.xs }
            Row {
                anchors.right: parent.right
                spacing: TarvoSpacing.md
                TarvoDialogButton {
                    id: otherButton
                    objectName: "takeOverChooseAnother"
                    label: Strings.tr("line_takeover_choose_another", Strings.revision)
                    onPressed: dialog.question.answer(false)
                    KeyNavigation.right: takeButton
                }
                TarvoDialogButton {
                    id: takeButton
                    objectName: "takeOverTake"
                    destructive: dialog.question.recording
                    label: Strings.tr("line_takeover_take_it", Strings.revision)
                    onPressed: dialog.question.answer(true)
                    KeyNavigation.left: otherButton
                }
            }
        }
    }
    Component.onCompleted: otherButton.forceActiveFocus()
}
