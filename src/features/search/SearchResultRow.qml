import QtQuick
import TarvoTV

// One line of the results: a section header (the kind and its count) or a hit with its picture,
// title, type line and a chevron, which opens the hit when chosen.
Item {
    id: line

    required property int index
    required property string rowKey
    required property bool header
    required property int kind
    required property string title
    required property string meta
    required property string image
    required property bool first
    // function() -> bool: Up on the first hit.
    property var upHandler: null
    readonly property Item focusable: hit

    signal open(int row)

    height: header ? 48 : 80

    Row {
        objectName: "searchSection" + line.kind
        visible: line.header
        // Anchored to the start edge, so right to left the header sits on the reading side.
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.xs
        spacing: TarvoSpacing.sm
        StyledText { text: line.title; textStyle: TarvoType.titleMedium }
        StyledText {
            objectName: "searchSectionCount"
            text: line.meta
            textStyle: TarvoType.titleMedium
            color: TarvoColors.textSecondary
        }
    }

    KeepFocusedInView {
        visible: !line.header
        width: parent.width
        height: parent.height
        TarvoFocusable {
            id: hit
            objectName: "searchRow_" + line.rowKey
            width: line.width
            height: line.height
            enabled: !line.header
            borderRadius: TarvoRadii.card
            onSelect: line.open(line.index)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up && line.first && typeof line.upHandler === "function")
                    event.accepted = line.upHandler() === true
            }
            Rectangle {
                width: hit.width
                height: hit.height
                radius: TarvoRadii.card
                color: hit.hoverOnly ? TarvoColors.bgSecondary : "transparent"
                Rectangle {
                    id: art
                    anchors.left: parent.left
                    anchors.leftMargin: TarvoSpacing.sm
                    anchors.verticalCenter: parent.verticalCenter
                    width: line.kind === 0 ? 56 : 48
                    height: 64
                    radius: 6
                    color: TarvoColors.bgSecondary
                    clip: true
                    Artwork {
                        anchors.fill: parent
                        anchors.margins: line.kind === 0 ? 6 : 0
                        url: line.image
                        icon: line.kind === 0 ? "live_tv" : line.kind === 1 ? "movie" : "video_library"
                        fit: line.kind === 0 ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                    }
                }
                Column {
                    anchors.left: art.right
                    anchors.leftMargin: TarvoSpacing.md
                    anchors.right: chevron.left
                    anchors.rightMargin: TarvoSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    StyledText {
                        objectName: "searchRowTitle"
                        width: parent.width
                        text: line.title
                        horizontalAlignment: Text.AlignLeft
                        textStyle: TarvoType.titleLarge
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    StyledText {
                        objectName: "searchRowMeta"
                        width: parent.width
                        text: line.meta
                        horizontalAlignment: Text.AlignLeft
                        textStyle: TarvoType.bodySmall
                        color: TarvoColors.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                TarvoIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: TarvoSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    name: Strings.isRightToLeft ? "chevron_left" : "chevron_right"
                    size: 24
                    color: TarvoColors.textSecondary
                }
            }
        }
    }
}
