import QtQuick
import TarvoTV

// A chip of the audio screens' strips: the accent colour while selected.
TarvoFocusable {
    id: chip

    // Not "label" and "selected": the delegates' model roles carry those names, and a delegate's
    // required property of the same name would hide these.
    property string caption: ""
    property bool chosen: false

    borderRadius: height / 2
    implicitHeight: 40
    implicitWidth: captionText.implicitWidth + 32
    Accessible.role: Accessible.Button
    Accessible.name: chip.caption

    Rectangle {
        implicitWidth: chip.implicitWidth
        implicitHeight: chip.implicitHeight
        radius: height / 2
        color: chip.chosen ? TarvoColors.accent : TarvoColors.bgSecondary
        Behavior on color { ColorAnimation { duration: 120 } }
        StyledText {
            id: captionText
            anchors.centerIn: parent
            text: chip.caption
            textStyle: TarvoType.bodyMedium
            color: chip.chosen ? TarvoColors.onAccent : TarvoColors.textSecondary
        }
    }
}
