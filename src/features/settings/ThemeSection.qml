pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV
import TarvoTV.Settings
import Qt.labs.qmlmodels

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
        // A heading row or a palette row, by the row's kind.
        delegate: DelegateChooser {
            role: "heading"
            DelegateChoice {
                roleValue: true
                ThemeGroupLabel {
                    required property string headingKey
                    width: parent ? parent.width : 0
                    key: headingKey
                }
            }
            DelegateChoice {
                ThemeRow {
                    id: paletteRow
                    required property string paletteId
                    required name
                    required bgPrimary
                    required bgTertiary
                    required property color accent
                    required picture
                    required selected
                    required autofocus
                    objectName: "themeRow_" + paletteId
                    swatchAccent: accent
                    onSelect: themes.choose(paletteRow.paletteId)
                }
            }
        }
    }
}
