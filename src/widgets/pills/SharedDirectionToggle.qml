pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The two-half switch between the titles shared with the user and those the user shared. It
// keeps no state: choosing a half, also the one already selected, reports that half. Up goes to
// `onUp` when one is given; Left, Right and Down are left to the screen.
Item {
    id: toggle

    // The list of titles the user shared is shown.
    property bool byMe: false
    // function(), or null to leave Up to the screen.
    property var onUp: null

    readonly property alias firstHalf: first
    readonly property alias secondHalf: second

    signal change(bool byMe)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Keys.onPressed: (event) => { event.accepted = PillKeys.handle(event.key, null, toggle.onUp) }

    component Half: TarvoFocusable {
        id: half
        required property bool sent
        readonly property bool selected: sent === toggle.byMe
        borderRadius: 24
        insets: 4
        onSelect: toggle.change(half.sent)
        Rectangle {
            implicitWidth: label.implicitWidth + 2 * TarvoSpacing.lg
            implicitHeight: 36
            radius: 24
            color: half.selected ? TarvoColors.accent : TarvoColors.bgTertiary
            StyledText {
                id: label
                anchors.centerIn: parent
                textStyle: TarvoType.bodySmall
                font.weight: 700
                color: half.selected ? TarvoColors.onAccent : TarvoColors.textSecondary
                text: Strings.tr(half.sent ? "shared_by_me" : "shared_with_me", Strings.revision)
            }
        }
    }

    Row {
        id: row
        spacing: 8
        Half { id: first; objectName: "sharedWithMeHalf"; sent: false }
        Half { id: second; objectName: "sharedByMeHalf"; sent: true }
    }
}
