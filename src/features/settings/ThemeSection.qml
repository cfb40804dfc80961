import QtQuick
import TarvoTV
import TarvoTV.Settings

// The theme page: "Midnight Blue" first, then the picture palettes and the plain colour ones
// under their headings. The list opens near the active palette, which holds the focus; choosing
// one makes it the app's look at once and keeps the user here.
SettingsScaffold {
    id: page
    objectName: "themeSection"

    title: Strings.tr("theme", Strings.revision)
    initialScrollOffset: themes.initialScrollOffset

    ThemeSectionState { id: themes }

    Repeater {
        model: themes.rows
        Loader {
            id: slot
            required property bool heading
            required property string headingKey
            required property string paletteId
            required property string name
            required property color bgPrimary
            required property color bgTertiary
            required property color accent
            required property url picture
            required property bool selected
            required property bool autofocus
            width: parent ? parent.width : 0
            sourceComponent: heading ? headingRow : paletteRow
            Component {
                id: headingRow
                ThemeGroupLabel { key: slot.headingKey }
            }
            Component {
                id: paletteRow
                ThemeRow {
                    objectName: "themeRow_" + slot.paletteId
                    name: slot.name
                    bgPrimary: slot.bgPrimary
                    bgTertiary: slot.bgTertiary
                    swatchAccent: slot.accent
                    picture: slot.picture
                    selected: slot.selected
                    autofocus: slot.autofocus
                    onSelect: themes.choose(slot.paletteId) // qmllint disable unqualified
                }
            }
        }
    }
}
