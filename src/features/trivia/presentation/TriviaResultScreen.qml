import QtQuick
import TarvoTV
import TarvoTV.Trivia

// The round just finished: its percentage, the count of right answers, the XP it earned, then
// "Play again" (first focus) and "Back to home".
Rectangle {
    id: page
    objectName: "triviaResultScreen"

    required property TriviaResultState result

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Timer { interval: 0; running: true; onTriggered: again.forceActiveFocus() }
    Connections {
        target: page.result
        function onMessage(text) { snack.show(text) }
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: again.forceActiveFocus()

        DetailBackButton {
            objectName: "triviaResultBack"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
        }

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)
            spacing: 16

            StyledText {
                objectName: "triviaPercent"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.result.percent
                textStyle: TarvoType.displayLarge
                font.pixelSize: 64
                font.weight: Font.ExtraBold
                lineHeight: 1.1
                lineHeightMode: Text.ProportionalHeight
                color: "white"
            }
            StyledText {
                objectName: "triviaCountLine"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.result.countLine
                textStyle: TarvoType.titleMedium
                color: TarvoColors.textSecondary
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: xpRow.implicitWidth + 32
                height: 48
                radius: 24
                color: TarvoColors.bgSecondary
                Row {
                    id: xpRow
                    anchors.centerIn: parent
                    spacing: 8
                    TarvoIcon { name: "bolt"; size: 22; color: TarvoColors.accent; anchors.verticalCenter: parent.verticalCenter }
                    StyledText {
                        objectName: "triviaXpLine"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.result.xpLine
                        textStyle: TarvoType.titleMedium
                        color: "white"
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "· " + Strings.tr(page.result.difficultyKey, Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.textTertiary
                    }
                }
            }
            Item { width: 1; height: 8 }
            TriviaButton {
                id: again
                objectName: "triviaPlayAgain"
                width: parent.width
                available: !page.result.starting
                label: page.result.starting ? Strings.tr("trivia_starting", Strings.revision)
                                            : Strings.tr("play_again", Strings.revision)
                onTriggered: page.result.playAgain()
            }
            TriviaButton {
                objectName: "triviaBackHome"
                width: parent.width
                primary: false
                label: Strings.tr("back_to_home", Strings.revision)
                onTriggered: page.result.backToHome()
            }
        }
    }

    TriviaSnack { id: snack }
}
