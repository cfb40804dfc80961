pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Dailydose

// The Daily Dose: the section rail (beside the pane from 600 px, a two-column strip above it when
// narrower) and the selected section's pane. Focus on a tile selects its section.
Rectangle {
    id: page
    objectName: "dailyDoseScreen"

    required property DailyDoseState dose
    readonly property bool wide: width >= 600
    readonly property color accentColor: page.dose.accent.a > 0 ? page.dose.accent : TarvoColors.accent

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: "Daily Dose" }
    Timer { interval: 0; running: true; onTriggered: { const t = rail.itemAtIndex(0); if (t) t.forceActiveFocus() } }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: { const t = rail.itemAtIndex(page.dose.selected); if (t) t.forceActiveFocus() }

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { objectName: "doseBack" }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("fun_title", Strings.revision)
                textStyle: TarvoType.displaySmall
                color: "white"
            }
        }

        GridView {
            id: rail
            objectName: "doseRail"
            anchors.top: bar.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.leftMargin: 16
            width: page.wide ? 210 : parent.width - 32
            height: page.wide ? parent.height - bar.height - 48 : 228
            cellWidth: page.wide ? width : width / 2
            cellHeight: 76
            clip: true
            interactive: false
            model: page.dose.sections
            delegate: TarvoFocusable {
                id: tile
                required property int index
                required property string title
                required property string subtitle
                required property string icon
                required property bool selected
                objectName: "doseTile_" + index
                width: rail.cellWidth - (page.wide ? 0 : 8)
                height: 68
                showRing: false
                borderRadius: 8
                onSelect: page.dose.select(index)
                onFocusChange: (on) => { if (on) page.dose.select(index) }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: tile.selected ? Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, 0.12) : TarvoColors.bgSecondary
                    border.width: tile.focused ? 3 : 0.6
                    border.color: tile.focused ? TarvoColors.accent : (tile.selected ? Qt.rgba(TarvoColors.accent.r, TarvoColors.accent.g, TarvoColors.accent.b, 0.55) : TarvoColors.bgTertiary)
                    Behavior on border.width { NumberAnimation { duration: 120 } }
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        TarvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: tile.icon
                            size: 22
                            color: tile.selected ? TarvoColors.accent : TarvoColors.textSecondary
                        }
                        Column {
                            width: parent.width - 32
                            anchors.verticalCenter: parent.verticalCenter
                            StyledText { width: parent.width; text: tile.title; font.bold: true; color: "white"; elide: Text.ElideRight; textStyle: TarvoType.bodyMedium }
                            StyledText { width: parent.width; text: tile.subtitle; color: TarvoColors.textSecondary; elide: Text.ElideRight; textStyle: TarvoType.bodySmall }
                        }
                    }
                }
            }
        }

        Item {
            id: panel
            anchors.top: page.wide ? rail.top : rail.bottom
            anchors.topMargin: page.wide ? 0 : 12
            anchors.left: page.wide ? rail.right : parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16

            DoseTextPane {
                anchors.fill: parent
                visible: page.dose.pane === "joke" || page.dose.pane === "game"
                dose: page.dose
                accentColor: page.accentColor
            }
            DoseWordPane {
                anchors.fill: parent
                visible: page.dose.pane === "word"
                dose: page.dose
            }
            DoseFactPane {
                anchors.fill: parent
                visible: page.dose.pane === "fact"
                dose: page.dose
            }
        }
    }
}
