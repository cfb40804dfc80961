import QtQuick
import TarvoTV
import TarvoTV.App
import TarvoTV.Space
import TarvoTV.YoutubePlayer

// The space hub's live views: the current view's stream at 16:9 with its label and place over the
// bottom edge, or the failure text once every view has failed. Right (Left when mirrored) plays
// another view; space, Enter and select pause and play; Left goes on to the hub's rail. A click on
// the place or the failure text plays another view. Every rule is the SpaceLiveState's.
FocusScope {
    id: panel
    objectName: "spaceLivePanel"

    required property SpaceLiveState live

    Rectangle { anchors.fill: parent; color: "black" }

    PcYoutubeKeys {
        anchors.fill: parent
        controller: panel.live.controller as YoutubePlayerController
        autofocus: false
        selectToggles: true
        arrowsSeek: false

        // The hub's stage gives focus here; keys it leaves go to the player keys, then the hub.
        FocusScope {
            id: area
            objectName: "spaceLiveArea"
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => {
                const next = panel.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
                if (event.key === next) { panel.live.next(); event.accepted = true }
            }

            SpaceMessage {
                objectName: "spaceLiveUnavailable"
                visible: panel.live.allFailed
                key: "space_live_unavailable"
                MouseArea { anchors.fill: parent; onClicked: { area.forceActiveFocus(); panel.live.next() } }
            }

            Item {
                id: box
                visible: !panel.live.allFailed
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height * 16 / 9)
                height: width * 9 / 16

                // A new controller is a new view: the player view is made again for it. (The player's
                // component is made by this Loader, which Qt 6.4 refuses for a bound component, so the
                // file stays unbound.)
                Loader {
                    id: player
                    objectName: "spaceLivePlayer"
                    anchors.fill: parent
                    active: !panel.live.allFailed
                    function remake() {
                        player.sourceComponent = null
                        if (panel.live.controller) player.sourceComponent = playerView
                    }
                    Component.onCompleted: player.remake()
                    Connections {
                        target: panel.live
                        function onControllerChanged() { player.remake() }
                    }
                }
                Component {
                    id: playerView
                    YoutubePlayer {
                        controller: panel.live.controller as YoutubePlayerController // qmllint disable unqualified
                        aspectRatio: 16 / 9
                        focusTarget: area // qmllint disable unqualified
                    }
                }

                Item {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    anchors.bottomMargin: 16
                    height: Math.max(label.implicitHeight, place.implicitHeight)

                    StyledText {
                        id: label
                        objectName: "spaceLiveLabel"
                        anchors.left: parent.left
                        anchors.right: place.visible ? place.left : parent.right
                        anchors.rightMargin: place.visible ? 12 : 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.live.label
                        textFormat: Text.PlainText
                        // At the leading edge in both directions, whatever the label's own script.
                        horizontalAlignment: Text.AlignLeft
                        textStyle: TarvoType.titleMedium
                        font.bold: true
                        color: "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    StyledText {
                        id: place
                        objectName: "spaceLivePosition"
                        visible: panel.live.position !== ""
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.live.position + "  ·  " + Strings.tr("space_live_hint", Strings.revision)
                        textFormat: Text.PlainText
                        textStyle: TarvoType.labelSmall
                        color: TarvoColors.textTertiary
                        MouseArea { anchors.fill: parent; onClicked: { area.forceActiveFocus(); panel.live.next() } }
                    }
                }
            }
        }
    }
}
