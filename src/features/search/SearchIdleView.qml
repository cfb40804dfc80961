pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Search

// Without a text: the profile's recent searches (newest first, with Clear) and the genre chips.
Flickable {
    id: idle

    required property SearchScreenState logic

    contentWidth: width
    contentHeight: column.height + TarvoSpacing.lg
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        width: idle.width
        spacing: TarvoSpacing.sm

        Item {
            objectName: "searchRecentHeader"
            visible: idle.logic.recent.length > 0
            width: parent.width
            height: 44
            StyledText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("recent_searches", Strings.revision)
                textStyle: TarvoType.titleMedium
            }
            TarvoFocusable {
                id: clearRecent
                objectName: "searchRecentClear"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                borderRadius: TarvoRadii.chip
                onSelect: idle.logic.clearRecent()
                StyledText {
                    leftPadding: TarvoSpacing.md
                    rightPadding: TarvoSpacing.md
                    topPadding: TarvoSpacing.xs
                    bottomPadding: TarvoSpacing.xs
                    text: Strings.tr("clear", Strings.revision)
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.accent
                }
            }
        }
        Repeater {
            model: idle.logic.recent
            TarvoFocusable {
                id: recentRow
                required property string modelData
                required property int index
                objectName: "searchRecent" + index
                width: column.width
                height: 48
                borderRadius: TarvoRadii.card
                onSelect: idle.logic.pick(modelData)
                Item {
                    width: recentRow.width
                    height: recentRow.height
                    TarvoIcon {
                        id: historyIcon
                        anchors.left: parent.left
                        anchors.leftMargin: TarvoSpacing.sm
                        anchors.verticalCenter: parent.verticalCenter
                        name: "history"
                        size: 22
                        color: TarvoColors.textSecondary
                    }
                    StyledText {
                        anchors.left: historyIcon.right
                        anchors.leftMargin: TarvoSpacing.md
                        anchors.right: arrow.left
                        anchors.rightMargin: TarvoSpacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        text: recentRow.modelData
                        textStyle: TarvoType.bodyLarge
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    TarvoIcon {
                        id: arrow
                        anchors.right: parent.right
                        anchors.rightMargin: TarvoSpacing.sm
                        anchors.verticalCenter: parent.verticalCenter
                        name: Strings.isRightToLeft ? "north_east" : "north_west"
                        size: 20
                        color: TarvoColors.textTertiary
                    }
                }
            }
        }
        Rectangle {
            visible: idle.logic.recent.length > 0
            width: parent.width
            height: 1
            color: TarvoColors.bgTertiary
        }
        StyledText {
            objectName: "searchMoodPrompt"
            topPadding: TarvoSpacing.sm
            text: Strings.tr("mood_prompt", Strings.revision)
            textStyle: TarvoType.titleMedium
        }
        Flow {
            width: parent.width
            spacing: TarvoSpacing.sm
            Repeater {
                model: idle.logic.genres
                SearchChip {
                    id: genreChip
                    required property string modelData
                    required property int index
                    objectName: "searchGenre" + index
                    label: Strings.tr(modelData, Strings.revision)
                    onSelect: idle.logic.pick(genreChip.label)
                }
            }
        }
    }
}
