pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV

// The bar under a guide: the message of the moment in a full-width accent strip (at most two
// lines), and on a TV the key hints of the focused column (a host may give its own pairs: the
// text keys of a key and of its action).
// Anchored to the bottom by its host.
Column {
    id: hints
    objectName: "guideHints"

    property int pane: 1            // 0 categories, 1 channels, 2 programmes, 3 dates
    property string message: ""
    property bool tv: false
    // Each key label in a small box of its own.
    property bool boxedKeys: false

    property var pairs: GuideOverlayRules.hintKeys(pane)

    spacing: 0

    Rectangle {
        objectName: "guideMessage"
        visible: hints.message.length > 0
        width: hints.width
        height: messageRow.implicitHeight + 16
        color: TarvoColors.accent
        Row {
            id: messageRow
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check_circle"
                size: 18
                color: TarvoColors.onAccent
            }
            StyledText {
                objectName: "guideMessageText"
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.bodyMedium
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: TarvoColors.onAccent
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: hints.message
            }
        }
    }
    Item {
        visible: hints.tv
        width: hints.width
        height: visible ? 34 : 0
        Row {
            anchors.centerIn: parent
            spacing: 20
            Repeater {
                model: hints.tv ? hints.pairs : []
                Row {
                    id: pair
                    required property var modelData
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: keyLabel.implicitWidth + (hints.boxedKeys ? 10 : 0)
                        height: keyLabel.implicitHeight + (hints.boxedKeys ? 4 : 0)
                        radius: 4
                        color: hints.boxedKeys ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                        StyledText {
                            id: keyLabel
                            anchors.centerIn: parent
                            textStyle: TarvoType.labelSmall
                            font.weight: Font.Bold
                            color: Qt.rgba(1, 1, 1, 0.78)
                            text: Strings.tr(pair.modelData[0], Strings.revision)
                        }
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: TarvoType.labelSmall
                        color: Qt.rgba(1, 1, 1, 0.42)
                        text: Strings.tr(pair.modelData[1], Strings.revision)
                    }
                }
            }
        }
    }
}
