import QtQuick
import TarvoTV
import TarvoTV.Settings

// About: the version (five quick taps on it reveal the diagnostics switch), the update check,
// this device's id, the legal notice and pages, the licences, and deleting my data. While an
// update downloads, or the service deletes the data, a progress view covers the page that only
// the flow itself closes.
Item {
    id: screen
    objectName: "aboutSection"

    AboutState {
        id: about
        onMessage: (text) => page.snack(text)
        onLicencesWanted: page.push(licencesPage)
    }
    PlaybackDiagTileState { id: diag }

    SettingsScaffold {
        id: page
        anchors.fill: parent
        focus: !about.downloading && !about.deleting
        title: Strings.tr("about", Strings.revision)

        DiagTapArea {
            objectName: "aboutVersion"
            diag: diag
            SettingsTile {
                hasAction: false
                icon: "info_outline"
                title: Strings.tr("app_version", Strings.revision)
                subtitle: about.versionName
            }
        }
        PlaybackDiagTile { diag: diag }
        SettingsTile {
            objectName: "aboutCheckUpdates"
            autofocus: true
            icon: "system_update"
            title: Strings.tr("check_for_updates", Strings.revision)
            subtitle: Strings.tr("check_for_updates_sub", Strings.revision)
            onSelect: about.checkForUpdates()
        }
        SettingsTile {
            objectName: "aboutDeviceId"
            hasAction: false
            icon: "fingerprint"
            title: Strings.tr("device_id", Strings.revision)
            subtitle: about.deviceIdFailed ? Strings.tr("unavailable", Strings.revision)
                    : about.deviceId === "" ? Strings.tr("loading", Strings.revision) : about.deviceId
        }
        SettingsDivider {}
        SettingsTile {
            objectName: "aboutWhatIs"
            icon: "help_outline"
            title: Strings.tr("what_is_tarvotv", Strings.revision)
            subtitle: Strings.tr("media_player_disclaimer", Strings.revision)
            onSelect: about.openLegalNotice()
        }
        SettingsTile {
            objectName: "aboutPrivacy"
            icon: "policy"
            title: Strings.tr("privacy_policy", Strings.revision)
            onSelect: about.openPrivacy()
        }
        SettingsTile {
            objectName: "aboutTerms"
            icon: "gavel"
            title: Strings.tr("terms_of_use", Strings.revision)
            onSelect: about.openTerms()
        }
        SettingsTile {
            objectName: "aboutLicences"
            icon: "description"
            title: Strings.tr("view_licenses", Strings.revision)
            onSelect: about.openLicences()
        }
        SettingsDivider {}
        SettingsTile {
            objectName: "aboutDeleteData"
            danger: true
            icon: "delete_forever"
            title: Strings.tr("delete_my_data", Strings.revision)
            subtitle: Strings.tr("delete_my_data_subtitle", Strings.revision)
            onSelect: about.deleteMyData()
        }
    }

    // The progress of a download or a deletion: keys and taps stop here.
    FocusScope {
        objectName: "aboutProgress"
        visible: about.downloading || about.deleting
        focus: visible
        anchors.fill: parent
        z: 50
        Keys.onPressed: (event) => { event.accepted = true }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
        }
        ManageSpinner {
            visible: about.deleting
            anchors.centerIn: parent
        }
        Rectangle {
            objectName: "updateProgressDialog"
            visible: about.downloading
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TarvoSpacing.xl, 480)
            height: progressColumn.implicitHeight + 2 * TarvoSpacing.xl
            radius: TarvoRadii.popup
            color: TarvoColors.bgSecondary
            Column {
                id: progressColumn
                x: TarvoSpacing.xl
                y: TarvoSpacing.xl
                width: parent.width - 2 * TarvoSpacing.xl
                spacing: 10
                StyledText {
                    width: parent.width
                    text: Strings.tr("downloading_update", Strings.revision)
                    textStyle: TarvoType.titleMedium
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    width: parent.width
                    height: 6
                    radius: TarvoRadii.chip
                    color: TarvoColors.bgTertiary
                    clip: true
                    Rectangle {
                        id: bar
                        // Where the bar slides while the download tells no total.
                        property real slide
                        height: parent.height
                        radius: TarvoRadii.chip
                        color: TarvoColors.accent
                        x: about.progressKnown ? 0 : slide
                        width: about.progressKnown ? parent.width * about.progress : parent.width / 3
                        SequentialAnimation on slide {
                            running: about.downloading && !about.progressKnown
                            loops: Animation.Infinite
                            NumberAnimation { from: 0; to: progressColumn.width * 2 / 3; duration: 900 }
                            NumberAnimation { from: progressColumn.width * 2 / 3; to: 0; duration: 900 }
                        }
                    }
                }
                StyledText {
                    objectName: "updateProgressText"
                    visible: about.progressKnown
                    text: about.progressText
                    textStyle: TarvoType.bodyMedium
                }
            }
        }
    }

    Component { id: licencesPage; LicencesPage {} }
}
