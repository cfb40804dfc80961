import QtQuick
import TarvoTV
import TarvoTV.Multiview

// One pane: the channel's video fitted on black, its buffering or error layer, and the chip that
// names the channel and shows whether it has the sound. A click anywhere gives it the sound.
Item {
    id: pane
    required property MultiViewState view
    required property int index
    readonly property bool failed: index === 0 ? view.leftFailed : view.rightFailed
    readonly property string title: index === 0 ? view.leftTitle : view.rightTitle
    readonly property bool sounding: view.active === index
    property alias chip: chip

    clip: true

    Rectangle { anchors.fill: parent; color: "black" }
    VideoView {
        id: video
        objectName: "multiViewVideo" + pane.index
        anchors.fill: parent
        engine: pane.index === 0 ? pane.view.leftEngine : pane.view.rightEngine
        fit: "contain"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: pane.view.setActive(pane.index)
    }

    // Opening or buffering: a spinner, and the channel's name until its first picture.
    Column {
        anchors.centerIn: parent
        spacing: TarvoSpacing.sm
        visible: !pane.failed && video.state.waiting
        Rectangle {
            id: spinner
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32; height: 32; radius: 16
            color: "transparent"
            border.width: 3
            border.color: TarvoColors.accent
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible }
        }
        StyledText {
            visible: video.state.opening && pane.title !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.bodyMedium
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            text: pane.title
        }
    }

    // The error overlay with its retry.
    Rectangle {
        objectName: "multiViewError" + pane.index
        anchors.fill: parent
        visible: pane.failed
        color: Qt.rgba(0, 0, 0, 0.8)
        Column {
            anchors.centerIn: parent
            spacing: TarvoSpacing.md
            TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error_outline"; size: 36; color: TarvoColors.error }
            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                textStyle: TarvoType.bodyMedium
                color: "white"
                text: Strings.tr("couldnt_play_channel", Strings.revision)
            }
            TarvoFocusable {
                id: retry
                anchors.horizontalCenter: parent.horizontalCenter
                borderRadius: TarvoRadii.pill
                onSelect: pane.view.retry(pane.index)
                Rectangle {
                    implicitWidth: retryRow.implicitWidth + 32
                    implicitHeight: retryRow.implicitHeight + 16
                    radius: TarvoRadii.pill
                    color: "transparent"
                    border.color: "white"
                    border.width: 1
                    Row {
                        id: retryRow
                        anchors.centerIn: parent
                        spacing: TarvoSpacing.sm
                        TarvoIcon { name: "refresh"; size: 18; color: "white" }
                        StyledText { textStyle: TarvoType.bodyMedium; color: "white"; text: Strings.tr("retry", Strings.revision) }
                    }
                }
            }
        }
    }

    // The chip: clear of the exit button on the left pane.
    TarvoFocusable {
        id: chip
        objectName: "multiViewChip" + pane.index
        visible: pane.title !== ""
        x: pane.index === 0 ? 116 : 8
        y: 8
        borderRadius: TarvoRadii.pill
        onSelect: pane.view.setActive(pane.index)
        Rectangle {
            implicitWidth: chipRow.implicitWidth + 20
            implicitHeight: chipRow.implicitHeight + 10
            radius: TarvoRadii.pill
            color: pane.sounding ? TarvoColors.accent : Qt.rgba(0, 0, 0, 0.55)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                TarvoIcon { name: pane.sounding ? "volume_up" : "volume_off"; size: 18; color: "white" }
                StyledText {
                    width: Math.min(implicitWidth, 160)
                    textStyle: TarvoType.bodySmall
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: pane.title
                }
            }
        }
    }
}
