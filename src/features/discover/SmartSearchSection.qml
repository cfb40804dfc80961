import QtQuick
import TarvoTV
import TarvoTV.Discover

// "In the mood for something?": the mood chips, the describe box and the suggestions for the
// tab's mood query. Focus arriving on the chips always lands on the first one.
Column {
    id: section
    objectName: "smartSearchSection"

    required property SmartSearchSectionState logic
    // Read again whenever a chip is made or goes: the chips may be made after their count is known.
    readonly property Item firstChip: chips.made >= 0 && chips.count > 0 ? chips.itemAt(0) : null

    bottomPadding: 16
    spacing: TarvoSpacing.md

    function prompt() {
        if (section.logic.tvDevice && OwnKeyboardSetting.on) {
            const text = textHolder.createObject(section, { text: section.logic.query })
            const session = TvKeyboard.show(describe.field, text, { label: Strings.tr("mood_example_hint", Strings.revision) })
            if (!session) { text.destroy(); return }
            session.closed.connect(() => { section.logic.setQuery(text.text); text.destroy() })
            return
        }
        const nav = section.RootNavigator.navigator
        if (!nav) return
        const dialog = nav.pushDialog(promptDialog, { initialText: section.logic.query })
        dialog.answered.connect((text) => { nav.pop(); section.logic.setQuery(text) })
        dialog.cancelled.connect(() => { if (nav.currentPage === dialog) nav.pop() })
    }
    Component {
        id: textHolder
        QtObject { property string text: "" }
    }
    Component {
        id: promptDialog
        MoodPromptDialog {}
    }

    StyledText {
        objectName: "moodHeading"
        x: 16
        width: section.width - 32
        text: "\u2728  In the mood for something?"
        textStyle: TarvoType.titleLarge
        color: "white"
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }

    FocusScope {
        id: chipRow
        objectName: "moodChipRow"
        width: section.width
        height: 48
        activeFocusOnTab: false
        // Arriving from outside lands on the first chip, wherever the arrow pointed.
        onActiveFocusChanged: {
            if (!activeFocus || !section.firstChip || section.firstChip.activeFocus) return
            Later.call(() => { if (section.firstChip) FocusKit.moveFocus(section.firstChip) })
        }
        Flickable {
            id: chipFlick
            anchors.fill: parent
            contentWidth: Math.max(width, chipLine.width + 32)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chipLine
                // The row starts on the reading side.
                x: chipRow.LayoutMirroring.enabled ? chipFlick.contentWidth - width - 16 : 16
                y: 4
                spacing: 8
                Repeater {
                    id: chips
                    property int made: 0
                    model: section.logic.chips
                    onItemAdded: chips.made++
                    onItemRemoved: chips.made++
                    MoodChipPill { onChosen: (i) => section.logic.chooseChip(i) }
                }
            }
        }
    }

    DescribeBox {
        id: describe
        anchors.left: parent.left
        anchors.leftMargin: 16
        width: Math.min(section.width - 32, 720)
        query: section.logic.query
        clearable: section.logic.hasQuery
        onAsked: section.prompt()
        onCleared: section.logic.clearQuery()
    }

    Loader {
        objectName: "moodResults"
        width: section.width
        active: section.logic.hasQuery && section.logic.body !== SmartSearchSectionState.Nothing
        visible: active
        sourceComponent: section.logic.body === SmartSearchSectionState.Loading ? loadingView
                         : section.logic.body === SmartSearchSectionState.NoMatches ? noMatches : resultsBelt
    }
    Component {
        id: loadingView
        SmartSearchLoading { phrases: section.logic.loadingPhrases } // qmllint disable unqualified
    }
    Component {
        id: noMatches
        StyledText {
            objectName: "moodNoMatches"
            leftPadding: 16
            text: Strings.tr("smart_search_no_matches", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            horizontalAlignment: Text.AlignLeft
        }
    }
    Component {
        id: resultsBelt
        DiscoverCardBelt {
            objectName: "moodSuggestions"
            title: Strings.tr("suggestions", Strings.revision)
            // qmllint disable unqualified
            model: section.logic.cards
            cardWidth: section.logic.cardWidth
            itemHeight: section.logic.beltHeight
            onOpened: (i) => section.logic.open(i)
            onViewAllChosen: section.logic.viewAll()
            // qmllint enable unqualified
        }
    }
}
