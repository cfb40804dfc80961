import QtQuick
import TarvoTV
import TarvoTV.Settings

// Network: the speed card with its test button and note, then the cast relay switch.
SettingsScaffold {
    id: page
    objectName: "connectionSection"

    title: Strings.tr("settings_network", Strings.revision)

    NetworkState {
        id: logic
        onMessage: (text) => page.snack(text)
    }

    Column {
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        spacing: TarvoSpacing.md
        SpeedCard { logic: logic }
        ManageButton {
            objectName: "speedTestButton"
            // Mirrored to the start of the line right to left.
            anchors.left: parent.left
            autofocus: true
            icon: logic.busy ? "autorenew" : "speed"
            label: Strings.tr(logic.busy ? "testing" : "test_my_speed", Strings.revision)
            buttonStyle: ManageButton.Style.Primary
            onPressed: logic.runTest()
        }
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            text: Strings.tr("speed_test_description", Strings.revision)
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
            bottomPadding: TarvoSpacing.sm
        }
    }
    SettingsDivider {}
    SettingsSwitchRow {
        objectName: "castRelaySwitch"
        icon: "cast"
        title: Strings.tr("cast_relay", Strings.revision)
        subtitle: Strings.tr("cast_relay_subtitle", Strings.revision)
        checked: logic.castRelay
        onToggled: (on) => logic.setCastRelay(on)
    }
}
