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
                ThemeGroupLabel { key: slot.headingKey } // qmllint disable unqualified
            }
            Component {
                id: paletteRow
                ThemeRow {
                    objectName: "themeRow_" + slot.paletteId // qmllint disable unqualified
                    name: slot.name // qmllint disable unqualified
                    bgPrimary: slot.bgPrimary // qmllint disable unqualified
                    bgTertiary: slot.bgTertiary // qmllint disable unqualified
                    swatchAccent: slot.accent // qmllint disable unqualified
                    picture: slot.picture // qmllint disable unqualified
                    selected: slot.selected // qmllint disable unqualified
                    autofocus: slot.autofocus // qmllint disable unqualified
                    onSelect: themes.choose(slot.paletteId) // qmllint disable unqualified
                }
            }
        }
    }
}
