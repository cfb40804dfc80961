pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Sports

// The detail of one result over the hub: the competition and date, both sides with the winner
// marked, "Draw" for level scores, and Close, which takes focus while it shows.
Item {
    id: dialog
    objectName: "sportsResultDialog"

    property ResultsRailState results: null
    property Item returnFocus: null

    visible: false
    z: 10

    function open() {
        dialog.returnFocus = dialog.Window.activeFocusItem
        dialog.visible = true
        Later.call(() => FocusKit.moveFocus(closeButton))
    }
    function close() {
        dialog.visible = false
        if (dialog.returnFocus) FocusKit.moveFocus(dialog.returnFocus)
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.6) }
    MouseArea { anchors.fill: parent; onClicked: dialog.close() }

    Rectangle {
        anchors.centerIn: parent
        width: 460 + 48
        height: body.implicitHeight + 48
        radius: 8
        color: TarvoColors.bgSecondary
        Keys.onEscapePressed: dialog.close()
        Column {
            id: body
            x: 24
            y: 24
            width: 460
            spacing: 12
            readonly property int outcome: dialog.results ? dialog.results.detailOutcome : 2
            readonly property var side: dialog.results ? dialog.results.detail : ({})
            Column {
                width: parent.width
                spacing: 4
                StyledText {
                    objectName: "sportsResultTitle"
                    width: parent.width
                    text: dialog.results ? dialog.results.detailTitle : ""
                    textStyle: TarvoType.displaySmall
                    color: "white"
                    elide: Text.ElideRight
                }
                StyledText {
                    width: parent.width
                    visible: text !== ""
                    text: dialog.results ? dialog.results.detailWhen : ""
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textTertiary
                }
            }
            SportsResultSide {
                width: parent.width
                badgeSize: 34
                team: body.side.homeTeam ?? ""
                score: body.side.homeScore ?? ""
                badge: body.side.homeBadge ?? ""
                winner: body.outcome === 1
                marked: true
            }
            SportsResultSide {
                width: parent.width
                badgeSize: 34
                team: body.side.awayTeam ?? ""
                score: body.side.awayScore ?? ""
                badge: body.side.awayBadge ?? ""
                winner: body.outcome === -1
                marked: true
            }
            StyledText {
                objectName: "sportsResultDraw"
                width: parent.width
                visible: body.outcome === 0
                text: Strings.tr("result_draw", Strings.revision)
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
            }
            TarvoFocusable {
                id: closeButton
                objectName: "sportsResultClose"
                anchors.right: parent.right
                width: closeText.implicitWidth + 32
                height: 40
                borderRadius: 20
                onSelect: dialog.close()
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: TarvoColors.accent
                    StyledText {
                        id: closeText
                        anchors.centerIn: parent
                        text: Strings.tr("close", Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.onAccent
                    }
                }
            }
        }
    }
}
