import QtQuick
import TarvoTV
import TarvoTV.App

// Laid over the scaffold's tabs (anchors.fill). While `coversContent` is true the tabs must not
// take focus (the scaffold disables them).
Item {
    id: root
    readonly property ScaffoldOverlaysState overlays: state
    readonly property bool coversContent: state.coversContent

    ScaffoldOverlaysState { id: state }

    UpdateOverlay {
        objectName: "updateOverlay"
        anchors.fill: parent
        visible: state.update.offered
        title: state.update.title
        message: state.update.message
        laterLabel: Strings.tr("later", Strings.revision)
        confirmLabel: Strings.tr("update", Strings.revision)
        icon: "system_update"
        onLater: state.update.later()
        onConfirm: state.update.confirm()
    }

    UpdateOverlay {
        objectName: "expiryOverlay"
        anchors.fill: parent
        visible: !state.update.offered && state.expiry.shown
        title: state.expiry.title
        message: state.expiry.message
        laterLabel: Strings.tr("later", Strings.revision)
        confirmLabel: state.expiry.confirmLabel
        extraLabel: Strings.tr("browse_demo", Strings.revision)
        icon: "report"
        onLater: state.expiry.later()
        onConfirm: state.expiry.confirm()
        onExtra: state.expiry.browseDemo()
    }

    UpdateOverlay {
        objectName: "updateScreen"
        anchors.fill: parent
        visible: state.update.failed
        title: Strings.tr("couldnt_download_update", Strings.revision)
        message: Strings.tr("check_connection_storage", Strings.revision)
        laterLabel: Strings.tr("later", Strings.revision)
        confirmLabel: Strings.tr("retry", Strings.revision)
        icon: "system_update"
        onLater: state.update.giveUp()
        onConfirm: state.update.retry()
    }

    // The download's dialog: neither a tap outside nor Back closes it.
    Rectangle {
        objectName: "updateProgress"
        anchors.fill: parent
        visible: state.update.downloading
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent }
        Keys.onPressed: (event) => event.accepted = true
        focus: visible
        Rectangle {
            anchors.centerIn: parent
            width: 360
            height: 140
            radius: TarvoRadii.popup
            color: TarvoColors.bgSecondary
            Column {
                anchors.fill: parent
                anchors.margins: TarvoSpacing.xl
                spacing: 10
                StyledText { text: Strings.tr("downloading_update", Strings.revision); textStyle: TarvoType.titleMedium }
                Rectangle {
                    width: parent.width; height: 6; radius: 4
                    color: Qt.rgba(1, 1, 1, 0.12)
                    Rectangle {
                        height: parent.height; radius: 4
                        color: TarvoColors.accent
                        width: state.update.progressKnown ? parent.width * state.update.progress : parent.width * 0.3
                    }
                }
                StyledText { objectName: "updateProgressText"; text: state.update.progressText; textStyle: TarvoType.bodyMedium }
            }
        }
    }

    ReminderPopup { anchors.fill: parent; flow: state.reminders }
    RecordingSoonPopup { anchors.fill: parent; flow: state.recordingSoon }
    NotificationBanner { anchors.fill: parent; banners: state.banners }

    // Snack bars of the scaffold.
    Rectangle {
        objectName: "scaffoldSnack"
        visible: state.snackText !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xl
        width: Math.min(560, parent.width - 32)
        height: 52
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
        Row {
            anchors.fill: parent
            anchors.margins: 14
            spacing: TarvoSpacing.md
            StyledText { text: state.snackText; textStyle: TarvoType.bodyMedium; width: parent.width - action.width - 12; elide: Text.ElideRight }
            StyledText {
                id: action
                visible: state.snackAction !== ""
                text: state.snackAction
                color: TarvoColors.accent
                font.weight: 700
                MouseArea { anchors.fill: parent; onClicked: state.snackActionTriggered() }
            }
        }
    }
}
