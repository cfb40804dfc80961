import QtQuick
import TarvoTV

// "What are you in the mood for?": one field filled with the current query. Search (or Enter)
// answers with the text trimmed; Cancel, Escape or a tap outside answer nothing.
KeyboardDialogFrame {
    id: dlg
    objectName: "moodPromptDialog"

    property string initialText: ""
    property bool done: false

    signal answered(string text)
    signal cancelled()

    function finish(withText) {
        if (dlg.done) return
        dlg.done = true
        if (withText) dlg.answered(input.text.trim())
        else dlg.cancelled()
    }

    // A dialog route keeps its page's own size: this one covers the route, its barrier with it.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    label: Strings.tr("mood_prompt", Strings.revision)
    labelAlwaysShown: true
    enterKeyType: Qt.EnterKeySearch
    input.objectName: "moodPromptInput"
    input.text: dlg.initialText
    input.leftPadding: 32
    input.inputMethodHints: Qt.ImhNoPredictiveText

    onDismissed: finish(false)
    onSubmitted: finish(true)
    Component.onDestruction: if (!dlg.done) dlg.cancelled()

    // The search glyph in front of the line, and the hint beside it while the line is empty.
    TarvoIcon {
        parent: dlg.input
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: TarvoColors.textSecondary
    }
    StyledText {
        parent: dlg.input
        anchors.left: parent.left
        anchors.leftMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        visible: dlg.input.text === ""
        text: Strings.tr("mood_example_hint", Strings.revision)
        textStyle: TarvoType.bodyLarge
        color: TarvoColors.textTertiary
    }

    TarvoDialogButton { objectName: "moodPromptCancel"; label: Strings.tr("cancel", Strings.revision); onPressed: dlg.finish(false) }
    TarvoDialogButton { objectName: "moodPromptSearch"; label: Strings.tr("search", Strings.revision); onPressed: dlg.finish(true) }
}
