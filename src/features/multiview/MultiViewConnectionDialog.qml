import QtQuick
import TarvoTV

// The warning before Multi-View when the provider reports one connection: "Cancel" (focused
// first) answers false, "Try Anyway" true.
Item {
    id: dialog
    objectName: "multiViewConnectionDialog"

    signal answered(bool result)

    implicitWidth: 460
    implicitHeight: card.height

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: dialog.width > 508 ? 460 : Math.max(280, dialog.width - 48)
        height: column.implicitHeight + 48
        radius: TarvoRadii.card
        color: TarvoColors.bgSecondary

        Column {
            id: column
            x: 24
            y: 24
            width: card.width - 48
            StyledText {
                width: parent.width
                wrapMode: Text.WordWrap
                textStyle: TarvoType.titleLarge
                color: "white"
                text: Strings.tr("multiview_2_channels", Strings.revision)
            }
            Item { width: 1; height: 12 }
            StyledText {
                width: parent.width
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                text: Strings.tr("multiview_one_connection_warning", Strings.revision)
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.right: parent.right
                spacing: TarvoSpacing.md
                TarvoDialogButton {
                    id: cancel
                    objectName: "multiViewCancel"
                    KeyNavigation.right: tryAnyway
                    label: Strings.tr("cancel", Strings.revision)
                    autofocus: true
                    onPressed: dialog.answered(false)
                }
                TarvoDialogButton {
                    id: tryAnyway
                    objectName: "multiViewTryAnyway"
                    KeyNavigation.left: cancel
                    label: Strings.tr("multiview_try_anyway", Strings.revision)
                    onPressed: dialog.answered(true)
                }
            }
        }
    }
}
