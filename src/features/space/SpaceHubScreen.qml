pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Space

// "Earth & Satellites": the rail of entries and the stage showing the chosen entry's panel, live
// while focus moves along the rail. Right (Down on the narrow strip) enters the stage, Left or
// Back returns to the rail; selecting a tile shows its panel full screen, where Back leaves full
// screen first. Every rule of the panels is their states'.
Rectangle {
    id: page
    objectName: "spaceHubScreen"

    required property SpaceHubState hub
    property string activity: ""
    readonly property bool wide: width >= 820

    color: page.hub.fullscreen ? "black" : TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }

    function tile(index) { return rail.itemAtIndex(index) }
    function enterStage() {
        page.hub.inStage = true
        Later.call(() => { if (stage.item) stage.item.forceActiveFocus() })
    }
    function backToRail() {
        page.hub.inStage = false
        const t = page.tile(page.hub.chosen)
        if (t) t.forceActiveFocus()
    }
    function setFullscreen(on) {
        if (page.hub.fullscreen === on) return
        page.hub.fullscreen = on
        if (on) page.enterStage()
        else Later.call(page.backToRail)
    }
    RootNavigator.popGuard: function() {
        if (page.hub.fullscreen) { page.setFullscreen(false); return false }
        if (page.hub.inStage) { page.backToRail(); return false }
        return true
    }
    Timer { interval: 0; running: true; onTriggered: page.backToRail() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.hub.inStage ? page.enterStage() : page.backToRail()

        Item {
            id: bar
            visible: !page.hub.fullscreen
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: visible ? 64 : 0
            PageBackButton { id: back; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                objectName: "spaceHubTitle"
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("space_hub_title", Strings.revision)
                textStyle: TarvoType.displaySmall
                color: "white"
            }
        }

        ListView {
            id: rail
            objectName: "spaceRail"
            visible: !page.hub.fullscreen
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.top: bar.bottom
            width: page.wide ? 210 : parent.width - 32
            height: page.wide ? parent.height - bar.height - 16 : 64
            orientation: page.wide ? ListView.Vertical : ListView.Horizontal
            spacing: 8
            clip: true
            interactive: false
            model: page.hub.entries
            Keys.onPressed: (event) => {
                if ((page.wide && event.key === Qt.Key_Right && !page.LayoutMirroring.enabled)
                        || (page.wide && event.key === Qt.Key_Left && page.LayoutMirroring.enabled)
                        || (!page.wide && event.key === Qt.Key_Down)) {
                    page.enterStage()
                    event.accepted = true
                }
            }
            delegate: SpaceRailTile {
                required property int index
                objectName: "spaceRail_" + entry
                width: page.wide ? rail.width : (rail.width - 8 * (page.hub.entryCount - 1)) / page.hub.entryCount
                height: page.wide ? 84 : 64
                chosen: page.hub.chosen === index
                onFocusChange: (on) => { if (on) { page.hub.select(index); page.hub.inStage = false } }
                onSelect: { page.hub.select(index); page.setFullscreen(true) }
            }
        }

        Item {
            id: stageBox
            objectName: "spaceStage"
            anchors.left: page.hub.fullscreen ? parent.left : (page.wide ? rail.right : parent.left)
            anchors.leftMargin: page.hub.fullscreen ? 0 : (page.wide ? 16 : 16)
            anchors.top: page.hub.fullscreen ? parent.top : (page.wide ? bar.bottom : rail.bottom)
            anchors.topMargin: page.hub.fullscreen || page.wide ? 0 : 8
            anchors.right: parent.right
            anchors.rightMargin: page.hub.fullscreen ? 0 : 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: page.hub.fullscreen ? 0 : 16
            clip: true

            // Left that the panel left alone goes back to the rail, except in full screen.
            Keys.onPressed: (event) => {
                const back = page.LayoutMirroring.enabled ? Qt.Key_Right : Qt.Key_Left
                if (event.key === back && !page.hub.fullscreen) { page.backToRail(); event.accepted = true }
            }

            Rectangle { anchors.fill: parent; color: "black"; radius: page.hub.fullscreen ? 0 : 8 }
            // The chosen entry's panel, made afresh for each entry with its state.
            Loader {
                id: stage
                anchors.fill: parent
                function show() {
                    switch (page.hub.chosenEntry) {
                    case "sats":
                        stage.setSource(Qt.resolvedUrl("SatellitesPanel.qml"), { sats: page.hub.satellites, mapUrl: page.hub.mapUrl })
                        break
                    case "watch":
                        stage.setSource(Qt.resolvedUrl("WorldWatchPanel.qml"), { watch: page.hub.watch, mapUrl: page.hub.mapUrl })
                        break
                    case "apod":
                        stage.setSource(Qt.resolvedUrl("NasaPanel.qml"), { nasa: page.hub.nasa })
                        break
                    case "live":
                        // The app's panel: it carries the embedded YouTube player.
                        stage.setSource(page.hub.liveUrl, { live: page.hub.live })
                        break
                    default:
                        stage.setSource(Qt.resolvedUrl("EarthLivePanel.qml"), { earth: page.hub.earth })
                    }
                }
                Component.onCompleted: stage.show()
                Connections {
                    target: page.hub
                    function onChosenChanged() { stage.show() }
                }
            }
            MouseArea {
                anchors.fill: parent
                visible: !page.hub.inStage
                onClicked: page.enterStage()
            }
            SpaceBackChip {
                visible: page.hub.fullscreen
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 8
                onSelect: page.setFullscreen(false)
            }
        }
    }
}
