import QtQuick
import TarvoTV

// Asks before a programme is booked: "Record this programme?", what and where, the note that
// the PC must stay on, and "cancel" (focused) or "schedule_recording". Dismissing answers no.
FocusScope {
    id: dialog

    property string channelName: ""
    property string programmeTitle: ""

    signal answered(bool yes)
    signal closeRequested()

    function answer(yes) {
        dialog.answered(yes)
        dialog.closeRequested()
    }

    anchors.fill: parent
    focus: true
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            dialog.answer(false)
        }
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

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
                textStyle: TarvoType.titleMedium
                color: "white"
                text: Strings.tr("confirm_record_title", Strings.revision)
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodyLarge
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                // The first "%s" takes the title, the second the channel, whatever the title holds.
                text: {
                    const parts = Strings.tr("confirm_record_body", Strings.revision).split("%s")
                    const fills = [dialog.programmeTitle, dialog.channelName]
                    let out = parts[0]
                    for (let i = 1; i < parts.length; ++i) out += (i <= fills.length ? fills[i - 1] : "%s") + parts[i]
                    return out
                }
            }
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                text: Strings.tr("desktop_recording_needs_app", Strings.revision)
            }
            Row {
                spacing: TarvoSpacing.md
                TarvoDialogButton { id: noBtn; objectName: "confirmCancel"; label: Strings.tr("cancel", Strings.revision); autofocus: true; onPressed: dialog.answer(false); KeyNavigation.right: yesBtn }
                TarvoDialogButton { id: yesBtn; objectName: "confirmRecord"; label: Strings.tr("schedule_recording", Strings.revision); onPressed: dialog.answer(true) }
            }
        }
    }
}
