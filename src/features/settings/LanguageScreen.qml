pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The language page: the 26 languages by their own names (right-to-left ones laid out right to
// left whatever the interface's direction), the current one marked and focused. Choosing one
// switches every text at once and keeps the user here.
SettingsScaffold {
    id: page
    objectName: "languageScreen"

    title: Strings.tr("language", Strings.revision)

    LanguageState { id: languages }

    Column {
        x: TarvoSpacing.md
        width: parent.width - 2 * TarvoSpacing.md
        topPadding: TarvoSpacing.xs
        spacing: TarvoSpacing.sm
        Repeater {
            model: languages.rows
            TarvoFocusable {
                id: row
                required property string code
                required property string nativeName
                required property string englishName
                required property bool rtl
                required property bool selected
                objectName: "language_" + code
                width: parent ? parent.width : 0
                autofocus: selected
                borderRadius: TarvoRadii.card
                onSelect: languages.choose(row.code)
                Rectangle {
                    width: parent.width
                    height: parent.height
                    implicitHeight: names.implicitHeight + 28
                    radius: TarvoRadii.card
                    color: row.selected ? TarvoColors.withAlpha(TarvoColors.accent, 0.16) : TarvoColors.bgSecondary
                    border.width: row.selected ? 1.5 : 0
                    border.color: TarvoColors.accent
                    Column {
                        id: names
                        anchors.left: parent.left
                        anchors.leftMargin: TarvoSpacing.lg
                        anchors.right: mark.left
                        anchors.rightMargin: TarvoSpacing.sm
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText {
                            objectName: "languageNative"
                            width: parent.width
                            text: row.nativeName
                            textStyle: TarvoType.bodyLarge
                            font.weight: Font.DemiBold
                            color: "white"
                            // The script's own direction, whatever the interface's.
                            LayoutMirroring.enabled: false
                            horizontalAlignment: row.rtl || row.LayoutMirroring.enabled ? Text.AlignRight : Text.AlignLeft
                        }
                        StyledText {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: row.englishName
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.textTertiary
                        }
                    }
                    TarvoIcon {
                        id: mark
                        objectName: "languageCheck"
                        anchors.right: parent.right
                        anchors.rightMargin: TarvoSpacing.lg
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.selected
                        width: visible ? 24 : 0
                        name: "check_circle"
                        color: TarvoColors.accent
                    }
                }
            }
        }
    }
}
