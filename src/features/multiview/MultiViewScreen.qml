import QtQuick
import TarvoTV
import TarvoTV.Multiview

// Two live channels side by side. The page has no keys of its own: focus moves by direction
// between the exit button, the chips and the change or add button; Back closes the page.
FocusScope {
    id: page
    required property MultiViewState view
    required property MultiViewPicker picker

    objectName: "multiViewScreen"
    focus: true

    Rectangle { anchors.fill: parent; color: "black" }

    Row {
        anchors.fill: parent
        spacing: 2
        MultiViewPane {
            id: left
            view: page.view
            index: 0
            width: (page.width - 2) / 2
            height: page.height
        }
        Item {
            width: (page.width - 2) / 2
            height: page.height
            MultiViewPane {
                id: right
                anchors.fill: parent
                visible: page.view.hasRight
                view: page.view
                index: 1
            }
            MultiViewGlassButton {
                id: change
                objectName: "multiViewChange"
                visible: page.view.hasRight
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                iconName: "swap_horiz"
                label: Strings.tr("change_channel", Strings.revision)
                onSelect: page.view.addOrChangeRight()
            }
            TarvoFocusable {
                id: add
                objectName: "multiViewAdd"
                visible: !page.view.hasRight
                anchors.centerIn: parent
                borderRadius: TarvoRadii.pill
                onSelect: page.view.addOrChangeRight()
                Rectangle {
                    implicitWidth: addRow.implicitWidth + 40
                    implicitHeight: addRow.implicitHeight + 20
                    radius: TarvoRadii.pill
                    color: TarvoColors.bgTertiary
                    Row {
                        id: addRow
                        anchors.centerIn: parent
                        spacing: TarvoSpacing.sm
                        TarvoIcon { name: "add"; size: 22; color: "white" }
                        StyledText { textStyle: TarvoType.bodyLarge; color: "white"; text: Strings.tr("add_second_channel", Strings.revision) }
                    }
                }
            }
        }
    }

    MultiViewGlassButton {
        id: exit
        objectName: "multiViewExit"
        x: 4
        y: 4
        iconName: "close"
        label: Strings.tr("exit_multi_view", Strings.revision)
        onSelect: page.view.requestLeave()
    }

    // The loading dialog: a tap outside does not close it.
    Rectangle {
        anchors.fill: parent
        visible: page.picker.loadingLabel !== ""
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea { anchors.fill: parent }
        Rectangle {
            anchors.centerIn: parent
            width: loadingText.implicitWidth + 64
            height: 72
            radius: TarvoRadii.card
            color: TarvoColors.bgSecondary
            StyledText {
                id: loadingText
                anchors.centerIn: parent
                textStyle: TarvoType.bodyLarge
                color: "white"
                text: Strings.tr("multiview_loading_playlist", Strings.revision).replace("%s", page.picker.loadingLabel)
            }
        }
    }

    // The add button goes away when the second channel arrives: its focus moves to the change button.
    Connections {
        target: page.view
        function onChanged() {
            if (add.activeFocus && page.view.hasRight)
                change.forceActiveFocus();
        }
    }

    MultiViewPickerSheet {
        picker: page.picker
        onClosed: {
            if (page.view.hasRight)
                change.forceActiveFocus();
            else
                add.forceActiveFocus();
        }
    }

    Rectangle {
        id: snack
        property string text: ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        visible: text !== ""
        width: snackText.implicitWidth + 48
        height: 48
        radius: TarvoRadii.card
        color: TarvoColors.bgTertiary
        StyledText { id: snackText; anchors.centerIn: parent; textStyle: TarvoType.bodyMedium; color: "white"; text: snack.text }
        Timer { id: snackTimer; interval: 4000; onTriggered: snack.text = "" }
        Connections {
            target: page.picker
            function onSnackRequested(key: string) {
                snack.text = Strings.tr(key, Strings.revision);
                snackTimer.restart();
            }
        }
    }
}
