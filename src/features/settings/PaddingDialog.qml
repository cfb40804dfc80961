pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The recording-margins pickers: first which margin (start early, finish late, each showing its
// current value), then, with `minutes`, the minutes for it with the current choice marked.
// Selecting an option closes the dialog; Escape or a tap outside changes nothing.
FocusScope {
    id: dlg
    objectName: minutes ? "paddingMinutesDialog" : "paddingDialog"

    required property PlaybackSectionState playback
    property string title: ""
    property bool minutes: false

    signal picked(bool before)

    function close() {
        const nav = dlg.RootNavigator.navigator
        if (nav && nav.currentPage === dlg) nav.pop()
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    Keys.onEscapePressed: dlg.close()

    MouseArea {
        anchors.fill: parent
        onClicked: dlg.close()
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: options.height + 2 * TarvoSpacing.xl
        radius: 12
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        Column {
            id: options
            x: TarvoSpacing.lg
            y: TarvoSpacing.xl
            width: parent.width - 2 * TarvoSpacing.lg
            spacing: TarvoSpacing.xs
            StyledText {
                x: TarvoSpacing.sm
                width: parent.width - TarvoSpacing.sm
                bottomPadding: TarvoSpacing.sm
                text: dlg.title
                textStyle: TarvoType.titleLarge
                wrapMode: Text.WordWrap
            }
            SettingsTile {
                objectName: "paddingStartEarly"
                visible: !dlg.minutes
                autofocus: !dlg.minutes
                icon: "first_page"
                title: "Start early"
                subtitle: dlg.playback.startEarlyText
                onSelect: { dlg.close(); dlg.picked(true) }
            }
            SettingsTile {
                objectName: "paddingFinishLate"
                visible: !dlg.minutes
                icon: "last_page"
                title: "Finish late"
                subtitle: dlg.playback.finishLateText
                onSelect: { dlg.close(); dlg.picked(false) }
            }
            Repeater {
                model: dlg.minutes ? dlg.playback.choices : null
                TarvoFocusable {
                    id: choice
                    required property int index
                    required property int minutes
                    required property string label
                    required property bool current
                    objectName: "paddingChoice" + minutes
                    width: options.width
                    autofocus: choice.current || (choice.index === 0 && !dlg.playback.hasCurrentChoice)
                    onSelect: {
                        dlg.close()
                        dlg.playback.choose(choice.minutes)
                    }
                    Item {
                        width: parent.width
                        height: parent.height
                        implicitHeight: 48
                        TarvoIcon {
                            id: radio
                            anchors.left: parent.left
                            anchors.leftMargin: TarvoSpacing.md
                            anchors.verticalCenter: parent.verticalCenter
                            name: choice.current ? "radio_button_checked" : "radio_button_unchecked"
                            color: choice.current ? TarvoColors.accent : TarvoColors.textSecondary
                        }
                        StyledText {
                            anchors.left: radio.right
                            anchors.leftMargin: TarvoSpacing.md
                            anchors.verticalCenter: parent.verticalCenter
                            text: choice.label
                            textStyle: TarvoType.bodyLarge
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                }
            }
        }
    }
}
