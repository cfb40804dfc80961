pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Trivia

// One question at a time: its category pill, the question and its answers; once answered the
// right one turns green, a wrong choice red, and "Next" (or "Finish") takes the focus.
Rectangle {
    id: page
    objectName: "triviaPlayScreen"

    required property TriviaPlayState play

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    function seatFocus() {
        if (page.play.phase !== "playing") { back.forceActiveFocus(); return }
        if (page.play.answered) { next.forceActiveFocus(); return }
        const first = answers.itemAt(0)
        if (first) first.forceActiveFocus()
    }
    Connections {
        target: page.play
        function onChanged() { Later.call(page.seatFocus) }
    }
    Timer { interval: 0; running: true; onTriggered: page.seatFocus() }

    Rectangle {
        objectName: "triviaLoading"
        visible: page.play.phase === "loading"
        anchors.centerIn: parent
        width: 40; height: 40; radius: 20
        color: "transparent"
        border.width: 3
        border.color: TarvoColors.accent
        Rectangle { width: 14; height: 14; color: TarvoColors.bgPrimary; anchors.right: parent.right; anchors.top: parent.top }
        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: page.play.phase === "loading" }
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        visible: page.play.phase !== "loading"
        onLost: page.seatFocus()

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { id: back; objectName: "triviaPlayBack" }
            StyledText {
                objectName: "triviaPlayTitle"
                visible: page.play.phase === "playing"
                anchors.verticalCenter: parent.verticalCenter
                text: page.play.title
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }
        Rectangle {
            id: progress
            visible: page.play.phase === "playing"
            anchors.top: bar.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            height: 4
            color: TarvoColors.bgTertiary
            Rectangle {
                anchors.left: parent.left
                height: parent.height
                width: parent.width * page.play.progress
                color: TarvoColors.accent
            }
        }

        StyledText {
            objectName: "triviaPlayError"
            visible: page.play.phase === "error"
            anchors.centerIn: parent
            width: Math.min(parent.width - 64, 640)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: page.play.errorText
            textStyle: TarvoType.titleMedium
            color: TarvoColors.textSecondary
        }

        DpadScrollView {
            id: list
            visible: page.play.phase === "playing"
            anchors.top: progress.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.topMargin: 8
            readonly property real contentWide: Math.min(width - 32, 900)

            Column {
                // Centred in wide windows; the scroll view's own column starts at its inset.
                x: (list.width - 2 * list.insets - width) / 2
                width: list.contentWide
                spacing: 12

                Row {
                    spacing: 8
                    Rectangle {
                        width: 10; height: 10; radius: 5
                        anchors.verticalCenter: parent.verticalCenter
                        color: page.play.pillColor.a > 0 ? page.play.pillColor : TarvoColors.accent
                    }
                    StyledText {
                        objectName: "triviaPill"
                        width: Math.min(implicitWidth, list.contentWide - 24)
                        text: page.play.pill
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.textSecondary
                        elide: Text.ElideRight
                    }
                }
                StyledText {
                    objectName: "triviaQuestion"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: page.play.question
                    textStyle: TarvoType.titleLarge
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    lineHeight: 1.3
                    lineHeightMode: Text.ProportionalHeight
                    color: "white"
                }
                Repeater {
                    id: answers
                    model: page.play.answers
                    delegate: TriviaAnswerTile {
                        required property int index
                        required property string tileKey
                        required property string text
                        required look
                        objectName: tileKey
                        width: list.contentWide
                        label: text
                        locked: page.play.answered
                        onSelect: page.play.answer(index)
                    }
                }
                TriviaButton {
                    id: next
                    objectName: "triviaNext"
                    visible: page.play.answered
                    width: parent.width
                    label: page.play.lastQuestion ? "Finish" : "Next"
                    onTriggered: page.play.next()
                }
            }
        }
    }
}
