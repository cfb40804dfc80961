pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// A question with buttons over the page: the title, an optional body (scrolling when long) and
// one button per choice, the given one focused first. Escape, Back or a tap outside answer nothing.
FocusScope {
    id: dialog
    objectName: "settingsChoiceDialog"

    required property SettingsQuestion question

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (nav && nav.currentPage === dialog) nav.pop()
    }
    function focusFirst() {
        for (let i = 0; i < buttons.count; ++i) {
            const b = buttons.itemAt(i) as TarvoDialogButton
            if (b && (dialog.question.focusValue === "" || b.objectName === "choice_" + dialog.question.focusValue)) {
                b.forceActiveFocus()
                return
            }
        }
    }

    // The arrows walk the buttons in their order: up and down in a menu, along the row otherwise
    // (the row runs the other way right to left).
    function moveBy(step) {
        let at = -1
        for (let i = 0; i < buttons.count; ++i)
            if ((buttons.itemAt(i) as Item).activeFocus) at = i
        const next = Math.max(0, Math.min(buttons.count - 1, at + step))
        const b = buttons.itemAt(next) as Item
        if (b) b.forceActiveFocus()
    }
    readonly property bool menu: dialog.question.choices.length > 2

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.question.dismiss()
    Keys.onUpPressed: if (dialog.menu) dialog.moveBy(-1)
    Keys.onDownPressed: if (dialog.menu) dialog.moveBy(1)
    Keys.onLeftPressed: if (!dialog.menu) dialog.moveBy(Strings.isRightToLeft ? 1 : -1)
    Keys.onRightPressed: if (!dialog.menu) dialog.moveBy(Strings.isRightToLeft ? -1 : 1)
    Component.onCompleted: Later.call(dialog.focusFirst)

    Connections {
        target: dialog.question
        function onFinished() { dialog.close() }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: dialog.question.dismiss()
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TarvoSpacing.xl, 640)
        height: Math.min(box.implicitHeight + 2 * TarvoSpacing.xl, parent.height - 2 * TarvoSpacing.xl)
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: box
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.xl
            y: TarvoSpacing.xl
            width: parent.width - 2 * TarvoSpacing.xl
            spacing: TarvoSpacing.md
            StyledText {
                objectName: "choiceTitle"
                width: parent.width
                textStyle: TarvoType.titleMedium
                color: "white"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                text: dialog.question.title
            }
            Flickable {
                width: parent.width
                visible: dialog.question.body !== ""
                height: Math.min(bodyText.implicitHeight, 320)
                contentHeight: bodyText.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                StyledText {
                    id: bodyText
                    objectName: "choiceBody"
                    width: parent.width
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignLeft
                    text: dialog.question.body
                }
            }
            // Two answers stand in a row at the end; a longer list (a menu) stands one under another.
            Grid {
                anchors.right: dialog.menu ? undefined : parent.right
                anchors.left: dialog.menu ? parent.left : undefined
                columns: dialog.menu ? 1 : Math.max(1, dialog.question.choices.length)
                spacing: TarvoSpacing.sm
                Repeater {
                    id: buttons
                    model: dialog.question.choices
                    delegate: TarvoDialogButton {
                        required property var modelData
                        objectName: "choice_" + modelData.value
                        label: modelData.label
                        destructive: modelData.look === "danger"
                        onPressed: dialog.question.answer(modelData.value)
                    }
                }
            }
        }
    }
}
