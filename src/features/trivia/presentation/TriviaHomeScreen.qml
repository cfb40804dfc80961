pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Trivia

// The trivia home: total XP and day streak, the category (chips from 600 px, else a drop-down)
// and difficulty, the start button (first focus) and the ten newest rounds.
Rectangle {
    id: page
    objectName: "triviaHomeScreen"

    required property TriviaHomeState trivia

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: "Trivia" }
    Timer { interval: 0; running: true; onTriggered: start.forceActiveFocus() }

    Connections {
        target: page.trivia
        function onMessage(text) { snack.show(text) }
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: start.forceActiveFocus()

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { id: back; objectName: "triviaHomeBack" }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("trivia", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }

        DpadScrollView {
            id: list
            anchors.top: bar.bottom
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
                    width: parent.width
                    spacing: 12
                    TriviaStatTile {
                        objectName: "triviaTotalXp"
                        width: (parent.width - 12) / 2
                        icon: "bolt"
                        value: String(page.trivia.totalXp)
                        label: Strings.tr("total_xp", Strings.revision)
                    }
                    TriviaStatTile {
                        objectName: "triviaStreak"
                        width: (parent.width - 12) / 2
                        icon: "local_fire_department"
                        value: String(page.trivia.streak)
                        label: Strings.tr("day_streak", Strings.revision)
                    }
                }

                TriviaSectionHeader { text: Strings.tr("category", Strings.revision).toUpperCase() }
                Flow {
                    id: chips
                    visible: parent.width >= 600
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: chips.visible ? page.trivia.categories : null
                        delegate: TriviaChip {
                            required property int index
                            required property string name
                            required selected
                            objectName: "triviaCategory_" + index
                            label: name
                            onSelect: page.trivia.chooseCategory(index)
                        }
                    }
                }
                DetailDropdown {
                    objectName: "triviaCategoryDropdown"
                    visible: parent.width < 600
                    width: Math.min(parent.width, 320)
                    value: page.trivia.categoryIndex
                    items: page.trivia.categoryItems
                    onChanged: (value) => page.trivia.chooseCategory(value) // qmllint disable
                }

                TriviaSectionHeader { text: Strings.tr("difficulty", Strings.revision).toUpperCase() }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: page.trivia.difficulties
                        delegate: TriviaChip {
                            required property int index
                            required property string name
                            required selected
                            required property color chipColor
                            objectName: "triviaDifficulty_" + index
                            label: name
                            tint: chipColor.a > 0 ? chipColor : TarvoColors.accent
                            onSelect: page.trivia.chooseDifficulty(index)
                        }
                    }
                }

                Item { width: 1; height: 4 }
                TriviaButton {
                    id: start
                    objectName: "triviaStart"
                    width: parent.width
                    available: !page.trivia.starting
                    label: page.trivia.starting ? Strings.tr("trivia_starting", Strings.revision)
                                                : Strings.tr("start_a_round", Strings.revision)
                    onTriggered: page.trivia.start()
                }

                TriviaSectionHeader { text: Strings.tr("recent_rounds", Strings.revision).toUpperCase() }
                StyledText {
                    objectName: "triviaNoRounds"
                    visible: history.count === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: Strings.tr("no_rounds_yet", Strings.revision)
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                }
                Repeater {
                    id: history
                    model: page.trivia.history
                    delegate: TarvoFocusable {
                        id: round
                        required property string category
                        required property string line
                        required property string percent
                        required property color tint
                        width: list.contentWide
                        height: 64
                        borderRadius: 12
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: TarvoColors.bgSecondary
                            clip: true
                            Rectangle {
                                width: 4
                                height: parent.height
                                anchors.left: parent.left
                                color: round.tint.a > 0 ? round.tint : TarvoColors.accent
                            }
                            Column {
                                anchors.left: parent.left
                                anchors.leftMargin: 20
                                anchors.right: pct.left
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                StyledText {
                                    width: parent.width
                                    text: round.category
                                    textStyle: TarvoType.bodyLarge
                                    color: "white"
                                    elide: Text.ElideRight
                                }
                                StyledText {
                                    width: parent.width
                                    text: round.line
                                    textStyle: TarvoType.bodySmall
                                    color: TarvoColors.textTertiary
                                    elide: Text.ElideRight
                                }
                            }
                            StyledText {
                                id: pct
                                anchors.right: parent.right
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                text: round.percent
                                textStyle: TarvoType.titleMedium
                                color: round.tint.a > 0 ? round.tint : TarvoColors.accent
                            }
                        }
                    }
                }

                StyledText {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: Strings.tr("trivia_credit", Strings.revision)
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textTertiary
                }
            }
        }
    }

    TriviaSnack { id: snack }
}
