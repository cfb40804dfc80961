pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The discover page: the whole Discover row on Home, then one switch per card. While the row is
// hidden the card switches keep their values but cannot be changed.
SettingsScaffold {
    id: page
    objectName: "discoverSection"

    title: Strings.tr("discover_row", Strings.revision)

    DiscoverSectionState { id: discover }

    SettingsSwitchRow {
        objectName: "discoverWholeRow"
        autofocus: true
        icon: "dashboard"
        title: Strings.tr("show_discover_row", Strings.revision)
        subtitle: Strings.tr("show_discover_row_subtitle", Strings.revision)
        checked: discover.rowShown
        onToggled: (on) => discover.setRowShown(on)
    }
    Rectangle { width: parent.width; height: 1; color: TarvoColors.bgTertiary }
    StyledText {
        horizontalAlignment: Text.AlignLeft
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        topPadding: TarvoSpacing.sm
        bottomPadding: TarvoSpacing.sm
        text: Strings.tr("discover_row_description", Strings.revision)
        textStyle: TarvoType.bodySmall
        color: TarvoColors.textSecondary
        wrapMode: Text.WordWrap
    }
    Repeater {
        model: discover.cards
        SettingsSwitchRow {
            required property string cardId
            required property string icon
            required property string label
            required property string description
            required property bool on
            objectName: "discoverCard_" + cardId
            enabled: discover.rowShown
            iconColor: discover.rowShown ? TarvoColors.textSecondary : TarvoColors.textTertiary
            title: label
            subtitle: description
            titleStyle: TarvoType.bodyLarge
            checked: on
            onToggled: (value) => discover.setCardOn(cardId, value)
        }
    }
}
