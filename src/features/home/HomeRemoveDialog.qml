import QtQuick
import TarvoTV

// Asks before a continue-watching entry goes: Cancel (focused) or Remove in red. Dismissing
// answers no.
FocusScope {
    id: dialog

    property string title: ""
    property string body: ""

    signal confirmed()
    signal closed()

    function ask(t, b) {
        dialog.title = t
        dialog.body = b
        dialog.visible = true
        noBtn.forceActiveFocus()
    }
    function answer(yes) {
        dialog.visible = false
        if (yes) dialog.confirmed()
        dialog.closed()
    }

    objectName: "homeRemoveDialog"
    visible: false
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            dialog.answer(false)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; onClicked: dialog.answer(false) }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TarvoSpacing.xl, 520)
        height: box.implicitHeight + 2 * TarvoSpacing.xl
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: box
            x: TarvoSpacing.xl
            y: TarvoSpacing.xl
            width: parent.width - 2 * TarvoSpacing.xl
            spacing: TarvoSpacing.md
            StyledText {
                width: parent.width
                textStyle: TarvoType.titleLarge
                color: "white"
                text: dialog.title
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: dialog.body
            }
            Row {
                spacing: TarvoSpacing.md
                TarvoDialogButton { id: noBtn; objectName: "homeRemoveCancel"; label: Strings.tr("cancel", Strings.revision); onPressed: dialog.answer(false); KeyNavigation.right: yesBtn }
                TarvoDialogButton { id: yesBtn; objectName: "homeRemoveConfirm"; label: Strings.tr("remove", Strings.revision); destructive: true; onPressed: dialog.answer(true); KeyNavigation.left: noBtn }
            }
        }
    }
}
