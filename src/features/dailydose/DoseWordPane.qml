import QtQuick
import TarvoTV
import TarvoTV.Dailydose

// The word of the day: the word, its phonetic spelling when the dictionary knew it, its part of
// speech, meaning and an example.
Item {
    id: pane

    required property DailyDoseState dose

    Rectangle {
        visible: pane.dose.wordStatus === "loading"
        anchors.centerIn: parent
        width: 36; height: 36; radius: 18
        color: "transparent"
        border.width: 3
        border.color: TarvoColors.accent
        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: pane.visible && pane.dose.wordStatus === "loading" }
    }
    DoseMessage {
        visible: pane.dose.wordStatus === "error"
        anchors.centerIn: parent
        onRetry: pane.dose.retryWord()
    }
    Column {
        visible: pane.dose.wordStatus === "data"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        StyledText { objectName: "doseWord"; text: pane.dose.word; textStyle: TarvoType.displayLarge; color: "white" }
        StyledText { objectName: "dosePhonetic"; visible: text !== ""; text: pane.dose.phonetic; textStyle: TarvoType.titleMedium; color: TarvoColors.accent; bottomPadding: 8 }
        StyledText { visible: text !== ""; text: pane.dose.partOfSpeech; textStyle: TarvoType.bodySmall; font.italic: true; color: TarvoColors.textTertiary }
        StyledText { objectName: "doseMeaning"; width: parent.width; wrapMode: Text.WordWrap; text: pane.dose.meaning; textStyle: TarvoType.bodyLarge; color: "white" }
        StyledText {
            visible: pane.dose.example !== ""
            topPadding: 8
            width: parent.width
            wrapMode: Text.WordWrap
            text: "\"" + pane.dose.example + "\""
            textStyle: TarvoType.bodyMedium
            font.italic: true
            color: TarvoColors.textSecondary
        }
    }
}
