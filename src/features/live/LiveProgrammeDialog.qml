import QtQuick
import TarvoTV

// What can be done with one coming programme of the preview's schedule: close (focused when it
// opens), set or cancel its reminder and, when offered, book or cancel its recording. It
// answers "remind", "record" or "" once, then asks to close.
FocusScope {
    id: dialog
    property string title: ""
    property string body: ""
    property string remindLabel: ""
    property string recordLabel: ""

    signal answered(string answer)
    signal closeRequested()

    property bool done: false
    function answer(what) {
        if (dialog.done) return
        dialog.done = true
        dialog.answered(what)
        dialog.closeRequested()
    }

    focus: true
    Component.onCompleted: Later.call(() => closeButton.forceActiveFocus())
    Component.onDestruction: if (!dialog.done) dialog.answered("")
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            dialog.answer("")
        }
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; onClicked: dialog.answer("") }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 2 * TarvoSpacing.lg)
        height: card.implicitHeight + 2 * TarvoSpacing.lg
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: card
            x: TarvoSpacing.lg
            y: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            spacing: TarvoSpacing.md
            StyledText {
                objectName: "programmeDialogTitle"
                width: parent.width
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: TarvoType.titleMedium
                color: "white"
                text: dialog.title
            }
            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                text: dialog.body
            }
            Flow {
                anchors.right: parent.right
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: TarvoSpacing.sm
                LivePill {
                    objectName: "programmeDialogRecord"
                    visible: dialog.recordLabel !== ""
                    icon: "fiber_manual_record"
                    label: dialog.recordLabel
                    onSelect: dialog.answer("record")
                }
                LivePill {
                    objectName: "programmeDialogRemind"
                    icon: "notifications"
                    label: dialog.remindLabel
                    onSelect: dialog.answer("remind")
                }
                LivePill {
                    id: closeButton
                    objectName: "programmeDialogClose"
                    icon: "close"
                    label: Strings.tr("close", Strings.revision)
                    onSelect: dialog.answer("")
                }
            }
        }
    }
}
