pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Onboarding

// The filled accent button of the add-playlist screen: as wide as its label unless given a width
// (the full-width main button); shows a busy ring instead of the label (and does nothing) while `busy`.
TarvoFocusable {
    id: button

    property string label: ""
    property bool busy: false

    signal pressed()

    borderRadius: TarvoRadii.pill
    showRing: false
    onSelect: if (!busy) pressed()

    Item {
        implicitWidth: labelText.implicitWidth + 48
        implicitHeight: 52
        width: parent ? parent.width : implicitWidth
        height: 52

        // A soft accent halo while focused.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(1 + index * 5)
                radius: TarvoRadii.pill + 1 + index * 5
                visible: button.focused
                color: TarvoColors.withAlpha(TarvoColors.accent, 0.55 / (index + 2))
            }
        }
        Rectangle {
            objectName: "primaryButtonBox"
            anchors.fill: parent
            radius: TarvoRadii.pill
            color: button.focused ? TarvoColors.accentHover : TarvoColors.accent
            border.width: 3
            border.color: button.focused ? "white" : "transparent"
            Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
        }
        StyledText {
            id: labelText
            objectName: "primaryButtonLabel"
            anchors.centerIn: parent
            visible: !button.busy
            text: button.label
            textStyle: TarvoType.titleMedium
            color: "white"
            font.weight: 700
        }
        AddPlaylistBusyRing {
            objectName: "primaryButtonBusy"
            anchors.centerIn: parent
            visible: button.busy
        }
    }
}
