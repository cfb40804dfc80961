import QtQuick
import TarvoTV
import TarvoTV.Settings

// The last measured download speed and latency: the figure with its verdict, a bar full at
// 50 Mbps, the latency line (with "Measuring…" while a test runs) and, before any result, a hint.
Rectangle {
    id: card

    required property NetworkState logic

    width: parent ? parent.width : 480
    implicitHeight: body.implicitHeight + 2 * TarvoSpacing.lg
    height: implicitHeight
    radius: 8
    color: TarvoColors.bgSecondary

    Column {
        id: body
        x: TarvoSpacing.lg
        y: TarvoSpacing.lg
        width: card.width - 2 * TarvoSpacing.lg
        spacing: TarvoSpacing.sm
        StyledText {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: Strings.tr("download_speed", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
        }
        Item {
            width: parent.width
            height: figure.implicitHeight
            Row {
                anchors.left: parent.left
                spacing: TarvoSpacing.sm
                StyledText {
                    id: figure
                    objectName: "speedFigure"
                    text: card.logic.speedText
                    textStyle: TarvoType.displaySmall
                }
                StyledText {
                    anchors.baseline: figure.baseline
                    text: Strings.tr("speed_unit_mbps", Strings.revision)
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                }
            }
            StyledText {
                objectName: "speedVerdict"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: card.logic.hasResult
                text: card.logic.verdictKey !== "" ? Strings.tr(card.logic.verdictKey, Strings.revision) : ""
                textStyle: TarvoType.titleMedium
                color: TarvoColors.accent
            }
        }
        Rectangle {
            objectName: "speedBar"
            width: parent.width
            height: 8
            radius: 4
            color: TarvoColors.bgTertiary
            Rectangle {
                objectName: "speedBarFill"
                anchors.left: parent.left
                width: parent.width * card.logic.fill
                height: parent.height
                radius: 4
                color: TarvoColors.accent
            }
        }
        Item {
            width: parent.width
            height: latency.implicitHeight
            Row {
                anchors.left: parent.left
                spacing: TarvoSpacing.xs
                TarvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "timer"
                    size: 16
                    color: TarvoColors.textSecondary
                }
                StyledText {
                    id: latency
                    objectName: "speedLatency"
                    text: Strings.tr("latency", Strings.revision) + card.logic.latencyText
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                }
            }
            StyledText {
                objectName: "speedMeasuring"
                anchors.right: parent.right
                visible: card.logic.busy
                text: Strings.tr("measuring", Strings.revision)
                textStyle: TarvoType.bodySmall
                color: TarvoColors.accent
            }
        }
        StyledText {
            objectName: "speedHint"
            visible: !card.logic.hasResult && !card.logic.busy
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            text: Strings.tr("tap_test_speed_hint", Strings.revision)
            textStyle: TarvoType.bodySmall
            color: TarvoColors.textTertiary
        }
    }
}
