pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Player

// The control overlay over the video: a shade, the top bar (back, title, clock, cast,
// settings) and the bottom bar (the seek row, the TV seek bar or the live row, then the
// buttons). Which buttons show and whether they work comes from the screen's rules; this file
// only lays them out. The play/pause button is `playPauseButton`, the focus target of the
// visibility rules.
Item {
    id: overlay
    required property PlayerScreenState screen
    property int positionMs: 0
    property int engineDurationMs: 0
    // The live row's programme strip, placed by the guide.
    property Component liveStrip: null
    readonly property Item playPauseButton: leftButtons.count > 0 ? leftButtons.itemAt(0) : null
    readonly property Item liveRowItem: liveRow.stripItem
    readonly property PlayerControlsState controls: screen.controls
    // The actions someone provides, by name.
    readonly property var can: controls.actionSet

    objectName: "playerControls"
    anchors.fill: parent

    // Black at 80 % at the top, clear from the middle, black at 80 % again from 78 % down.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.8) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 0.78; color: Qt.rgba(0, 0, 0, 0.8) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
        }
    }

    Item {
        id: topBar
        objectName: "playerTopBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: TarvoSpacing.sm
        anchors.rightMargin: TarvoSpacing.sm
        anchors.topMargin: TarvoSpacing.xs
        height: Math.max(backButton.height, titles.implicitHeight, clock.implicitHeight) + TarvoSpacing.xs

        PlayerIconButton {
            id: backButton
            objectName: "playerBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrow_back"
            tooltip: Strings.tr("back", Strings.revision)
            enabled: overlay.can["exit"] === true
            onSelect: overlay.controls.trigger("exit")
        }
        Column {
            id: titles
            anchors.left: backButton.right
            anchors.right: clock.left
            anchors.leftMargin: TarvoSpacing.sm
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                objectName: "playerTitle"
                width: parent.width
                // Set, so that right to left puts the title at the start too.
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.titleLarge
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                text: overlay.screen.title
            }
            StyledText {
                objectName: "playerSubtitle"
                visible: overlay.screen.subtitle.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.bodySmall
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                text: overlay.screen.subtitle
            }
        }
        Column {
            id: clock
            anchors.right: topButtons.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            // Read again with each new position, as often as the rest of the overlay changes.
            readonly property int tick: Math.floor(overlay.positionMs / 10000) + (overlay.controls.controlsVisible ? 1 : 0)
            StyledText {
                anchors.right: parent.right
                textStyle: TarvoType.titleMedium
                color: "white"
                text: clock.tick >= 0 ? overlay.controls.clockText() : ""
            }
            StyledText {
                anchors.right: parent.right
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                text: clock.tick >= 0 ? overlay.controls.dateText() : ""
            }
        }
        Row {
            id: topButtons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            PlayerIconButton {
                objectName: "playerCast"
                visible: !overlay.controls.tvDevice
                icon: "cast"
                tooltip: Strings.tr("cast_to_device", Strings.revision)
                enabled: visible && overlay.can["cast"] === true
                onSelect: overlay.controls.trigger("cast")
            }
            PlayerIconButton {
                objectName: "playerSettings"
                icon: "settings"
                tooltip: Strings.tr("settings", Strings.revision)
                enabled: overlay.can["settings"] === true
                onSelect: overlay.controls.trigger("settings")
            }
        }
    }

    Column {
        id: bottomBar
        objectName: "playerBottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: TarvoSpacing.md
        anchors.rightMargin: TarvoSpacing.md
        anchors.bottomMargin: TarvoSpacing.sm

        PlayerLiveRow {
            id: liveRow
            visible: overlay.screen.live
            width: parent.width
            strip: overlay.liveStrip
            stripModel: overlay.screen.live ? overlay.screen.guide.strip : null
            controls: overlay.controls
        }
        PlayerSeekBar {
            objectName: "playerTvSeekBar"
            visible: !overlay.screen.live && overlay.controls.tvDevice
            width: parent.width
            position: Math.floor(overlay.positionMs / 1000)
            duration: Math.floor(overlay.screen.barLengthMs(overlay.engineDurationMs) / 1000)
            onSeekTo: (seconds) => overlay.controls.trigger("seek", seconds)
            onActivity: overlay.controls.keepControls()
        }
        PlayerSeekRow {
            objectName: "playerSeekRow"
            visible: !overlay.screen.live && !overlay.controls.tvDevice
            width: parent.width
            texts: overlay.screen.seekRow(overlay.positionMs, overlay.engineDurationMs)
            onSeekTo: (seconds) => overlay.controls.trigger("seek", seconds)
        }
        Item {
            width: parent.width
            height: Math.max(leftRow.implicitHeight, rightRow.implicitHeight)
            Row {
                id: leftRow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    id: leftButtons
                    model: overlay.controls.leftButtons
                    delegate: barButton
                }
            }
            Row {
                id: rightRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: overlay.controls.rightButtons
                    delegate: barButton
                }
            }
        }
    }

    Component {
        id: barButton
        PlayerIconButton {
            id: barItem
            required property string modelData
            readonly property var spec: overlay.controls.buttonSpecs[modelData] || ({})
            objectName: "playerButton_" + modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            icon: spec.icon || ""
            tooltip: spec.tip || ""
            iconSize: spec.size || 24
            iconColor: spec.colour === "error" ? TarvoColors.error : "white"
            enabled: spec.enabled === true
            leftAction: modelData === "playPause" && overlay.can["openLiveGuide"] === true
                        ? function () { overlay.controls.trigger("openLiveGuide") } : null
            onSelect: overlay.controls.trigger(barItem.spec.action)
        }
    }
}
