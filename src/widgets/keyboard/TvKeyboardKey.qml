import QtQuick
import TarvoTV

// One key of the on-screen keyboard; presses go back to the keyboard's model.
TarvoFocusable {
    id: key

    required property var keyData
    required property int rowId
    property TvKeyboardModel model: null

    readonly property real unit: keyData.large ? 60 : 48
    readonly property string variant: keyData.variant
    readonly property color fill: variant === "accent" || variant === "toggleActive" ? TarvoColors.accent
                                 : variant === "toggle" ? TarvoColors.accentMuted
                                 : variant === "danger" ? TarvoColors.withAlpha(TarvoColors.error, 0.18)
                                 : TarvoColors.bgTertiary
    readonly property color ink: variant === "accent" || variant === "toggleActive" ? TarvoColors.onAccent
                                : variant === "danger" ? TarvoColors.error : "white"

    objectName: "key_" + rowId + "_" + keyData.column
    width: unit * keyData.span + 8 * (keyData.span - 1)
    height: unit
    borderRadius: TarvoRadii.chip
    glow: false
    // Typing with the mouse leaves the key focus where the arrows put it.
    focusOnClick: false

    // A click does not move focus, so the model is told whether the press came by focus.
    onSelect: model.press(rowId, keyData.column, key.activeFocus)
    // Keys of a physical keyboard go to the model before the key itself: typed characters must
    // not press the focused key, and Enter closes once typing has started.
    Keys.onPressed: (e) => { e.accepted = key.model.handleKey(e.key, e.text) }
    onActiveFocusChanged: if (activeFocus) model.setFocusCell(rowId, keyData.column)

    // Only keys with a long-press action take the more-options keys; the rest leave them alone.
    Connections {
        target: key.keyData.longPress ? key : null
        function onMoreOptions() { key.model.longPress(key.rowId, key.keyData.column) }
    }

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.chip
        color: key.fill
        Row {
            anchors.centerIn: parent
            spacing: 6
            KbIcon {
                visible: key.keyData.icon !== ""
                name: key.keyData.icon
                size: 20
                color: key.ink
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                visible: text !== ""
                text: key.keyData.text
                textStyle: key.keyData.large ? TarvoType.titleLarge : TarvoType.titleMedium
                font.weight: 600
                color: key.ink
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
