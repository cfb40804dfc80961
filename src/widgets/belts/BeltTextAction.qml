import QtQuick
import TarvoTV

// A small text button for a belt's header whose refresh icon turns while its action is busy.
TarvoFocusable {
    id: button

    property string label: ""
    property string busyLabel: ""
    property bool busy: false

    signal pressed()

    borderRadius: TarvoRadii.pill
    showRing: true
    glow: false

    onSelect: {
        if (busy) return
        pressed()
        // The belt may rebuild around the button: keep focus on it.
        Later.call(() => { if (button.parent) button.forceActiveFocus() })
    }

    onBusyChanged: if (busy && !spin.running) spin.start()
    Component.onCompleted: if (busy) spin.start()

    Rectangle {
        implicitWidth: content.implicitWidth + 24
        implicitHeight: content.implicitHeight + 12
        radius: TarvoRadii.pill
        color: TarvoColors.bgSecondary
        border.width: 1
        border.color: TarvoColors.bgTertiary
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            KitGlyph {
                id: refresh
                objectName: "beltTextActionIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: "refresh"
                size: 16
                color: TarvoColors.accent
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.busy ? button.busyLabel : button.label
                textStyle: TarvoType.bodySmall
                color: TarvoColors.accent
            }
        }
    }

    // One turn at a time: a turn that is running when the work ends is finished, then it rests.
    RotationAnimation {
        id: spin
        target: refresh
        from: 0
        to: 360
        duration: 900
        onFinished: {
            if (button.busy) spin.start()
            else refresh.rotation = 0
        }
    }
}
