import QtQuick
import TarvoTV

// The read-only form of a TV text field: shows the value and opens an editor when selected.
TarvoFocusable {
    id: fb

    property bool ownKeyboard: false
    property TextController controller: null
    property string label: ""
    property string hint: ""
    property bool obscure: false
    property bool numeric: false
    property int maxLength: -1
    property bool hasError: false
    // function(text): the field's change callback.
    property var changeHandler: null
    readonly property string value: controller ? controller.text : ""

    borderRadius: TarvoRadii.chip
    opacity: enabled ? 1 : 0.5
    implicitWidth: 320

    onSelect: {
        if (!enabled) return
        if (ownKeyboard) {
            TvKeyboard.show(fb, controller, { hint: hint, label: label, numeric: numeric,
                                              maxLength: maxLength, obscure: obscure,
                                              onChanged: (t) => fb.reportChange(t) })
        } else {
            editWithSystemKeyboard()
        }
    }

    function reportChange(t) { if (typeof changeHandler === "function") changeHandler(t) } // qmllint disable type

    function editWithSystemKeyboard() {
        const session = TvKeyboard.openView(fb, "qrc:/qt/qml/TarvoTV/SystemKeyboardDialog.qml",
                                            { initialText: value, hint: hint, label: label,
                                              maxLength: maxLength, numeric: numeric, obscure: obscure })
        if (!session || !session.view) return
        (session.view as SystemKeyboardDialog).resultReady.connect((t) => {
            if (controller) controller.text = t
            fb.reportChange(t)
        })
    }

    Rectangle {
        objectName: "fieldButtonBox"
        width: parent ? parent.width : implicitWidth
        height: implicitHeight
        implicitWidth: 320
        implicitHeight: inner.height + 24
        radius: TarvoRadii.chip
        color: TarvoColors.bgTertiary
        border.width: 1.5
        border.color: fb.hasError ? TarvoColors.error : "transparent"
        Column {
            id: inner
            x: 12; y: 12
            width: parent.width - 24
            spacing: 2
            StyledText {
                text: fb.label
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
                elide: Text.ElideRight
                width: parent.width
            }
            Row {
                width: parent.width
                spacing: TarvoSpacing.sm
                StyledText {
                    objectName: "fieldButtonValue"
                    width: parent.width - 26
                    text: fb.value === "" ? fb.hint
                          : fb.obscure ? "\u2022".repeat(fb.value.length) : fb.value
                    textStyle: TarvoType.bodyLarge
                    color: fb.value === "" ? TarvoColors.textTertiary : "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                KbIcon {
                    name: fb.numeric ? "dialpad" : "keyboard"
                    size: 18
                    color: TarvoColors.textTertiary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
