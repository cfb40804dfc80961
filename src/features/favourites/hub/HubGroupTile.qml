pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// A named group as a 16:9 tile: a collage of its first members' artwork (or the kind's art), a
// darkening gradient, the kind badge on faces at least 96 px high, the name and the count.
TarvoFocusable {
    id: tile

    property var row: ({})
    readonly property string groupKind: row?.groupKind ?? ""
    readonly property var images: row?.collage ?? []
    readonly property var names: row?.collageNames ?? []
    readonly property real faceHeight: width * 9 / 16
    readonly property string kindIcon: groupKind === "movie" ? "movie" : groupKind === "series" ? "tv" : "live_tv"

    borderRadius: TarvoRadii.card
    showRing: false
    glow: false
    height: faceHeight

    HubCardFrame {
        width: tile.width
        height: tile.faceHeight
        focused: tile.focused

        HubKindArt {
            anchors.fill: parent
            visible: tile.images.length === 0
            icon: tile.kindIcon
        }

        // One member fills the face; two side by side; three as one tall cell and two stacked;
        // four as two rows of two; cells 2 px apart.
        Repeater {
            model: Math.min(4, tile.images.length)
            Item {
                id: cell
                required property int index
                readonly property int count: Math.min(4, tile.images.length)
                readonly property real half: (tile.width - 2) / 2
                readonly property real halfHeight: (tile.faceHeight - 2) / 2
                x: count === 1 ? 0 : (count === 2 ? index * (half + 2)
                   : count === 3 ? (index === 0 ? 0 : half + 2) : (index % 2) * (half + 2))
                y: count <= 2 ? 0 : (count === 3 ? (index === 2 ? halfHeight + 2 : 0) : Math.floor(index / 2) * (halfHeight + 2))
                width: count === 1 ? tile.width : half
                height: count <= 2 || (count === 3 && index === 0) ? tile.faceHeight : halfHeight

                ChannelAvatar {
                    anchors.fill: parent
                    visible: tile.groupKind === "channel"
                    name: tile.names[cell.index] ?? ""
                    logoUrl: tile.images[cell.index] ?? ""
                    radius: 0
                }
                Artwork {
                    anchors.fill: parent
                    visible: tile.groupKind !== "channel"
                    url: tile.images[cell.index] ?? ""
                    icon: tile.groupKind === "series" ? "tv" : "movie"
                    decodeWidth: Math.max(64, Math.min(360, Math.round(cell.width * Screen.devicePixelRatio)))
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.3; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
            }
        }

        Rectangle {
            objectName: "groupKindBadge"
            visible: tile.faceHeight >= 96
            x: TarvoSpacing.sm
            y: TarvoSpacing.sm
            width: 26
            height: 26
            radius: 13
            color: Qt.rgba(0, 0, 0, 0.55)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)
            TarvoIcon { anchors.centerIn: parent; name: tile.kindIcon; size: 15; color: Qt.rgba(1, 1, 1, 0.92) }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: TarvoSpacing.md
            anchors.rightMargin: TarvoSpacing.md
            anchors.bottomMargin: TarvoSpacing.sm
            StyledText {
                objectName: "groupTileName"
                width: parent.width
                textStyle: TarvoType.bodyMedium
                textFormat: Text.PlainText
                font.weight: Font.Bold
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: tile.row?.title ?? ""
            }
            StyledText {
                objectName: "groupTileCount"
                width: parent.width
                textStyle: TarvoType.bodySmall
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.78)
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: tile.row?.countLabel ?? ""
            }
        }
    }
}
