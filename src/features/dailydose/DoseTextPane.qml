import QtQuick
import TarvoTV
import TarvoTV.Dailydose

// The joke and game panes: the joke (its answer hidden until revealed) or the game's rules, which
// scroll with Up and Down; below them "Reveal answer", "Next" and the counter.
Item {
    id: pane

    required property DailyDoseState dose
    property color accentColor: TarvoColors.accent
    readonly property bool isGame: pane.dose.pane === "game"

    Item {
        id: content
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 16

        Column {
            visible: !pane.isGame
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 24
            StyledText {
                objectName: "doseSetup"
                width: parent.width
                wrapMode: Text.WordWrap
                text: pane.dose.setup
                textStyle: TarvoType.displaySmall
                color: "white"
            }
            StyledText {
                objectName: "doseAnswer"
                width: parent.width
                wrapMode: Text.WordWrap
                text: pane.dose.revealed ? pane.dose.answer : "· · ·"
                textStyle: TarvoType.displaySmall
                color: pane.dose.revealed ? pane.accentColor : TarvoColors.textTertiary
                Behavior on color { ColorAnimation { duration: 220 } }
            }
        }

        Flickable {
            id: rules
            objectName: "doseRules"
            visible: pane.isGame
            anchors.fill: parent
            clip: true
            contentHeight: gameColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Behavior on contentY { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            Column {
                id: gameColumn
                width: rules.width
                spacing: 4
                StyledText { objectName: "doseGameName"; width: parent.width; wrapMode: Text.WordWrap; text: pane.dose.gameName; textStyle: TarvoType.displaySmall; color: "white" }
                StyledText { width: parent.width; wrapMode: Text.WordWrap; text: pane.dose.gameNeeds; textStyle: TarvoType.bodyMedium; color: TarvoColors.textSecondary; bottomPadding: 12 }
                StyledText { width: parent.width; wrapMode: Text.WordWrap; text: pane.dose.gameRules; textStyle: TarvoType.bodyLarge; color: "white"; bottomPadding: 20 }
                StyledText {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: Strings.tr("drink_responsibly", Strings.revision)
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textTertiary
                }
            }
        }
    }

    function scrollRules(step) {
        const target = Math.max(0, Math.min(rules.contentY + step, Math.max(0, rules.contentHeight - rules.height)))
        if (target === rules.contentY) return false
        rules.contentY = target
        return true
    }

    Row {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 12
        Keys.onPressed: (event) => {
            if (!pane.isGame) return
            if (event.key === Qt.Key_Down) event.accepted = pane.scrollRules(160)
            else if (event.key === Qt.Key_Up) event.accepted = pane.scrollRules(-160)
        }
        DosePillButton {
            objectName: "doseReveal"
            visible: !pane.isGame && !pane.dose.revealed
            label: Strings.tr("reveal_answer", Strings.revision)
            icon: "visibility"
            tint: pane.accentColor
            focusedFill: 0.30
            restFill: 0.16
            onSelect: { pane.dose.reveal(); next.forceActiveFocus() }
        }
        DosePillButton {
            id: next
            objectName: "doseNext"
            label: Strings.tr("next", Strings.revision)
            icon: "skip_next"
            tint: pane.accentColor
            onSelect: pane.dose.next()
        }
        StyledText {
            objectName: "doseCounter"
            anchors.verticalCenter: parent.verticalCenter
            text: pane.dose.counter
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
        }
    }
}
