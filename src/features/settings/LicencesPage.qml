import QtQuick
import TarvoTV
import TarvoTV.Settings

// The packages the program is built on and their licences, under the program's version.
SettingsScaffold {
    id: page
    objectName: "licencesPage"

    title: Strings.tr("view_licenses", Strings.revision)

    LicencesState { id: licences }

    StyledText {
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        bottomPadding: TarvoSpacing.md
        text: Strings.tr("version", Strings.revision) + " " + licences.versionName
        textStyle: TarvoType.titleMedium
        horizontalAlignment: Text.AlignLeft
    }
    Repeater {
        model: licences.licences
        delegate: SettingsTile {
            required property int index
            required property string packageName
            required property string licence
            autofocus: index === 0
            icon: "description"
            title: packageName
            subtitle: licence
            // Nothing to open: the row is only there to be read, and keys scroll through it.
            onSelect: {}
        }
    }
}
