import QtQuick
import TarvoTV

// The fixed-height card of one row on the manage pages; tinted and bordered while a button of the
// row holds the focus.
Rectangle {
    id: card

    property bool focusedRow: false
    default property alias content: inner.data

    radius: 10
    color: card.focusedRow ? Qt.tint(TarvoColors.bgSecondary, TarvoColors.withAlpha(TarvoColors.accent, 0.14))
                           : TarvoColors.bgSecondary
    border.width: card.focusedRow ? 2 : 0
    border.color: TarvoColors.accent
    Behavior on color { ColorAnimation { duration: 120 } }

    Item {
        id: inner
        anchors.fill: parent
        anchors.leftMargin: TarvoSpacing.md
        anchors.rightMargin: TarvoSpacing.md
    }
}
