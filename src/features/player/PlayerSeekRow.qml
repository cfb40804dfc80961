import QtQuick
import QtQuick.Controls
import TarvoTV

// The pointer seek row of films, episodes and catch-up programmes: position, slider, length.
// Moving the slider seeks at once to the whole second under it; under 1 s of length it is
// disabled and the length reads "--:--". The keys seek from the video surface, so the slider
// takes no focus.
Item {
    id: row
    // {left, right, sliderTo, sliderValue, enabled} from the screen's seek-row rule.
    property var texts: ({})
    signal seekTo(int seconds)

    implicitHeight: Math.max(slider.implicitHeight, left.implicitHeight)

    StyledText {
        id: left
        objectName: "seekRowPosition"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        textStyle: TarvoType.mono
        color: "white"
        text: row.texts.left || ""
    }
    Slider {
        id: slider
        objectName: "seekRowSlider"
        anchors.left: left.right
        anchors.right: right.left
        anchors.leftMargin: TarvoSpacing.md
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        from: 0
        to: row.texts.sliderTo || 1
        value: row.texts.sliderValue || 0
        enabled: row.texts.enabled === true
        stepSize: 1
        onMoved: row.seekTo(Math.round(value))

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 3
            radius: 1.5
            color: TarvoColors.bgTertiary
            // The played part runs from the start: the right edge in right-to-left.
            Rectangle {
                x: slider.mirrored ? slider.visualPosition * parent.width : 0
                width: slider.position * parent.width
                height: parent.height
                radius: 1.5
                color: TarvoColors.accent
            }
        }
        // A 7 px thumb in a 14 px touch halo.
        handle: Item {
            x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 28
            height: 28
            Rectangle {
                anchors.centerIn: parent
                width: 28; height: 28; radius: 14
                color: TarvoColors.withAlpha(TarvoColors.accent, slider.pressed ? 0.24 : 0)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 14; height: 14; radius: 7
                visible: slider.enabled
                color: TarvoColors.accent
            }
        }
    }
    StyledText {
        id: right
        objectName: "seekRowLength"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        textStyle: TarvoType.mono
        color: "white"
        text: row.texts.right || ""
    }
}
