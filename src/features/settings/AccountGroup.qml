import QtQuick
import TarvoTV
import TarvoTV.Settings

// The account page: this device's name as other rooms see it, the account-and-device page and
// the parental controls.
SettingsScaffold {
    id: page
    objectName: "accountGroup"

    title: Strings.tr("settings_account", Strings.revision)

    AccountState {
        id: account
        onMessage: (key) => page.snack(Strings.tr(key, Strings.revision))
    }

    SettingsTile {
        objectName: "settingsDeviceName"
        autofocus: true
        icon: "tv"
        title: Strings.trDevice("name_this_device", Strings.revision)
        subtitle: account.deviceName !== "" ? account.deviceName : Strings.tr("name_this_device_unset", Strings.revision)
        onSelect: page.pushDialog(nameDialog, { initialText: account.deviceName })
    }
    SettingsTile {
        objectName: "settingsAccountDevice"
        icon: "qr_code"
        title: Strings.tr("account_device", Strings.revision)
        onSelect: account.openLinkDevice()
    }
    SettingsTile {
        objectName: "settingsParental"
        icon: "shield"
        title: Strings.tr("parental_controls", Strings.revision)
        subtitle: account.parentalSubtitleKey !== "" ? Strings.tr(account.parentalSubtitleKey, Strings.revision) : ""
        onSelect: page.push(parentalPage)
    }

    Component {
        id: nameDialog
        DeviceNameDialog {
            onSaved: (text) => account.saveDeviceName(text)
        }
    }
    Component { id: parentalPage; ParentalSection {} }
}
