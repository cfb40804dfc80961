import QtQuick
import TarvoTV

// A yes-or-no question over a scrim: "cancel" (focused when it opens, unless `confirmFocused`)
// answers false, the red confirm button answers true. Escape, Back or a tap beside the card
// answer nothing.
FocusScope {
    id: dialog
    property string title: ""
    property string body: ""
    property string confirmText: ""
    property bool confirmFocused: false

    signal answered(bool yes)
    signal closeRequested()

    function answer(yes) {
        dialog.answered(yes)
        dialog.closeRequested()
    }

    focus: true
    Component.onCompleted: Later.call(() => (dialog.confirmFocused ? confirm : cancelButton).forceActiveFocus())
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            dialog.closeRequested()
        }
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: dialog.closeRequested() }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 2 * TarvoSpacing.lg)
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
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: TarvoType.titleMedium
                color: "white"
                text: dialog.title
            }
            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                text: dialog.body
            }
            Row {
                anchors.right: parent.right
                spacing: TarvoSpacing.sm
                LivePill {
                    id: cancelButton
                    objectName: "confirmCancel"
                    label: Strings.tr("cancel", Strings.revision)
                    onSelect: dialog.answer(false)
                }
                TarvoFocusable {
                    id: confirm
                    objectName: "confirmYes"
                    width: Math.min(190, confirmLabel.implicitWidth + 2 * TarvoSpacing.md)
                    height: 36
                    borderRadius: 18
                    onSelect: dialog.answer(true)
                    Rectangle {
                        anchors.fill: parent
                        radius: 18
                        color: TarvoColors.error
                        StyledText {
                            id: confirmLabel
                            anchors.centerIn: parent
                            textStyle: TarvoType.bodySmall
                            font.weight: Font.Bold
                            color: "white"
                            text: dialog.confirmText
                        }
                    }
                }
            }
        }
    }
}
