import QtQuick
import TarvoTV

// One side of a result: the badge (a shield without one), the name and the score.
Item {
    id: side

    property string team: ""
    property string score: ""
    property string badge: ""
    property real badgeSize: 22
    property bool winner: false
    property bool marked: false

    height: Math.max(30, badgeSize + 8)

    Item {
        id: badgeBox
        width: side.badgeSize
        height: side.badgeSize
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        Artwork {
            anchors.fill: parent
            visible: side.badge !== ""
            url: side.badge
            icon: "shield"
            decodeWidth: 96
        }
        TarvoIcon {
            anchors.centerIn: parent
            visible: side.badge === ""
            name: "shield"
            size: 18
            color: TarvoColors.withAlpha(TarvoColors.textSecondary, 0.5)
        }
    }
    Rectangle {
        id: bar
        anchors.left: badgeBox.right
        anchors.leftMargin: 10
        width: 1
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        color: TarvoColors.withAlpha(TarvoColors.textSecondary, 0.22)
    }
    StyledText {
        // Anchored, not placed by x, so the row mirrors right to left with the score.
        anchors.left: bar.right
        anchors.leftMargin: 10
        anchors.right: scoreText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        // Set, not left to the text's own direction, so a Latin name sits by its badge right to left.
        horizontalAlignment: Text.AlignLeft
        text: side.team
        textStyle: TarvoType.bodyMedium
        font.weight: side.winner ? Font.Bold : Font.Normal
        color: side.marked && !side.winner ? TarvoColors.textSecondary : "white"
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    StyledText {
        id: scoreText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: side.score
        textStyle: TarvoType.titleLarge
        font.weight: Font.Bold
        color: side.winner ? TarvoColors.accent : (side.marked ? TarvoColors.textSecondary : "white")
    }
}
