pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The two-half switch between the channels shared with the user and those the user shared.
// It keeps no state: choosing a half, also the one already selected, sends `sideChosen`.
Row {
    id: toggle

    // The sent side is selected.
    property bool byMe: false

    signal sideChosen(bool sent)

    spacing: TarvoSpacing.sm

    Repeater {
        model: [false, true]
        TarvoFocusable {
            id: half
            required property bool modelData
            readonly property bool selected: modelData === toggle.byMe
            objectName: modelData ? "sharedByMeHalf" : "sharedWithMeHalf"
            borderRadius: TarvoRadii.pill
            glow: false
            onSelect: toggle.sideChosen(half.modelData)
            Rectangle {
                implicitWidth: halfLabel.implicitWidth + 2 * TarvoSpacing.lg
                implicitHeight: 36
                radius: TarvoRadii.pill
                color: half.selected ? TarvoColors.accent : TarvoColors.bgTertiary
                StyledText {
                    id: halfLabel
                    anchors.centerIn: parent
                    textStyle: TarvoType.bodySmall
                    font.weight: Font.Bold
                    color: half.selected ? TarvoColors.onAccent : TarvoColors.textSecondary
                    text: Strings.tr(half.modelData ? "shared_by_me" : "shared_with_me") // qmllint disable type
                }
            }
        }
    }
}
