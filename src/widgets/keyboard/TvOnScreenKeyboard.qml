pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The built-in keyboard's panel: preview, key rows from the model, the hint line. Keys follow
// the model's focus position; keys from a physical keyboard go to the model first.
FocusScope {
    id: kb

    property TextController controller: null
    property string hint: ""
    property string label: ""
    property int maxLength: -1
    property bool numeric: false
    property bool obscure: false
    property bool startUppercase: false
    property var changeHandler: null
    readonly property alias model: kbModel

    signal done()

    implicitWidth: panel.width
    implicitHeight: panel.height

    TvKeyboardModel {
        id: kbModel
        text: kb.controller ? kb.controller.text : ""
        hint: kb.hint
        label: kb.label
        maxLength: kb.maxLength
        numeric: kb.numeric
        obscure: kb.obscure
        startUppercase: kb.startUppercase
        onEdited: (t) => {
            if (kb.controller) kb.controller.text = t
            if (typeof kb.changeHandler === "function") kb.changeHandler(t)
        }
        onDone: kb.done()
        onDeviceKeyboardRequested: OwnKeyboardSetting.set(false)
        onFocusChanged: kb.focusModelCell()
        onLayoutChanged: Later.call(kb.focusModelCell)
    }

    function keyAt(rowId, column) {
        for (let i = 0; i < rowsView.count; ++i) {
            const r = rowsView.itemAt(i)
            if (r && r.rowId === rowId) return r.keyAt(column)
        }
        return null
    }
    function focusModelCell() {
        const k = keyAt(kbModel.focusRowId, kbModel.focusColumn)
        if (k && !k.activeFocus) k.forceActiveFocus()
    }

    Keys.onPressed: (e) => { e.accepted = kbModel.handleKey(e.key, e.text) }

    Component.onCompleted: Later.call(focusModelCell)

    Rectangle {
        id: panel
        width: column.width + 32
        height: column.height + 32
        color: TarvoColors.bgSecondary
        border.width: 2
        border.color: TarvoColors.accent
        radius: TarvoRadii.card

        Column {
            id: column
            x: 16; y: 16

            // Preview
            StyledText {
                visible: kb.label !== ""
                x: 4
                width: Math.max(0, previewBox.width - 4)
                text: kb.label
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { width: 1; height: kb.label !== "" ? 4 : 0 }
            Rectangle {
                id: previewBox
                objectName: "kbPreview"
                width: keys.width * keys.scale
                height: previewRow.height + 16
                color: TarvoColors.bgTertiary
                border.width: 2
                border.color: TarvoColors.accent
                radius: TarvoRadii.chip
                Row {
                    id: previewRow
                    x: 12; y: 8
                    spacing: TarvoSpacing.sm
                    KbIcon {
                        name: kbModel.previewIcon
                        size: 18
                        color: TarvoColors.textTertiary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    StyledText {
                        objectName: "kbPreviewText"
                        width: previewBox.width - 24 - 26
                        text: kbModel.previewText
                        textStyle: TarvoType.titleMedium
                        color: kbModel.previewIsHint ? TarvoColors.textTertiary : "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Item { width: 1; height: 12 }

            // Key rows: shrink as a whole (never grow) when the window is too low.
            Item {
                width: keys.width * keys.scale
                height: keys.height * keys.scale
                Column {
                    id: keys
                    transformOrigin: Item.TopLeft
                    scale: kb.parent && kb.parent.height > 0
                           ? Math.min(1, Math.max(0.3, (kb.parent.height - 32 - 32 - previewBox.height - 80) / height)) : 1
                    Repeater {
                        id: rowsView
                        model: kbModel.rows
                        Row {
                            id: keyRow
                            required property int rowId
                            required property QtObject rowKeys
                            function keyAt(c) { return c >= 0 && c < keysView.count && keysView.itemAt(c) ? keysView.itemAt(c).key : null } // qmllint disable type
                            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                            Repeater {
                                id: keysView
                                model: keyRow.rowKeys
                                Item {
                                    id: keyCell
                                    // The key's roles; the key reads them from this item.
                                    required property int column
                                    required property string text
                                    required property string icon
                                    required property string variant
                                    required property int span
                                    required property bool large
                                    required property bool longPress
                                    readonly property Item key: k
                                    width: k.width + 8
                                    height: k.height + 8
                                    TvKeyboardKey {
                                        id: k
                                        x: 4; y: 4
                                        keyData: keyCell
                                        rowId: keyRow.rowId
                                        model: kbModel
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: kb.numeric ? 0 : 8 }
            StyledText {
                visible: !kb.numeric
                text: Strings.tr("keyboard_type_hint", Strings.revision)
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
            }
        }
    }
}
