import QtQuick
import TarvoTV

// One finished match: the competition and "FINAL", then the home and away sides with their
// badges and scores. An empty slot keeps its room and draws nothing.
TarvoFocusable {
    id: card

    required property int slot
    required property bool filled
    required property string competition
    required property string homeTeam
    required property string awayTeam
    required property string homeScore
    required property string awayScore
    required property string homeBadge
    required property string awayBadge

    objectName: "sportsResult_" + slot
    enabled: filled
    opacity: filled ? 1 : 0
    borderRadius: 8
    showRing: false
    Accessible.role: Accessible.Button
    Accessible.name: homeTeam + " " + homeScore + " " + awayTeam + " " + awayScore

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: TarvoColors.bgSecondary
        border.width: card.focused ? 2 : 1
        border.color: card.focused ? "white" : TarvoColors.withAlpha(TarvoColors.textSecondary, 0.16)
        Column {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 0
            Item {
                width: parent.width
                height: 18
                StyledText {
                    anchors.left: parent.left
                    anchors.right: finalText.left
                    anchors.rightMargin: 8
                    horizontalAlignment: Text.AlignLeft
                    text: card.competition
                    textStyle: TarvoType.labelSmall
                    font.weight: Font.DemiBold
                    color: TarvoColors.accent
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StyledText {
                    id: finalText
                    anchors.right: parent.right
                    text: Strings.tr("result_final", Strings.revision)
                    textStyle: TarvoType.labelSmall
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: "white"
                }
            }
            Item { width: 1; height: 4 }
            SportsResultSide { width: parent.width; team: card.homeTeam; score: card.homeScore; badge: card.homeBadge }
            Rectangle { width: parent.width; height: 1; color: TarvoColors.withAlpha(TarvoColors.textSecondary, 0.14) }
            SportsResultSide { width: parent.width; team: card.awayTeam; score: card.awayScore; badge: card.awayBadge }
        }
    }
}
