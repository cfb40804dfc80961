pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Live

// The channel sheet: a bottom sheet (at most 85 % of the height, scrolling when longer) with the
// channel's name, a stop row per running record-now, the favourite, schedule, add-to-group,
// share, guide and hide rows. Every action closes it; the favourite after its toggle finished.
FocusScope {
    id: sheet

    property QtObject column: null
    property int row: -1
    // A sheet made for a channel elsewhere (the favourites hub), used instead of the column's row.
    property LiveChannelSheet preset: null
    readonly property LiveChannelSheet logic: preset ? preset : ownLogic

    signal closeRequested()
    // A row whose page is not there yet says so; the view that opened the sheet shows it.
    signal noticed(string text)

    focus: true
    Component.onCompleted: {
        if (!sheet.preset) ownLogic.openFor(sheet.column, sheet.row)
        Later.call(() => favouriteRow.forceActiveFocus())
    }
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.closeRequested()
        }
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    LiveChannelSheet { id: ownLogic }
    Connections {
        target: sheet.logic
        function onCloseRequested() { sheet.closeRequested() }
        function onNotice(text: string) { sheet.noticed(text) }
    }

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.closeRequested() }
    }
    Rectangle {
        id: panel
        objectName: "liveChannelSheet"
        width: parent.width
        height: Math.min(rows.implicitHeight + 2 * TarvoSpacing.md, sheet.height * 0.85)
        y: sheet.height - height
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        // The arrows move between the rows.
        DpadRescue {
            anchors.fill: parent
            focus: true
            Flickable {
                anchors.fill: parent
                anchors.topMargin: TarvoSpacing.md
                contentHeight: rows.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: rows
                    width: parent.width
                    StyledText {
                        objectName: "liveSheetTitle"
                        x: 16
                        width: parent.width - 32
                        height: implicitHeight + 16
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        textStyle: TarvoType.titleLarge
                        color: "white"
                        text: sheet.logic.title
                    }
                    Repeater {
                        model: sheet.logic.stopRows
                        LiveSheetRow {
                            required property int index
                            required property string modelData
                            objectName: "liveSheetStop" + index
                            icon: "stop_circle"
                            iconColour: TarvoColors.error
                            label: Strings.tr("stop_recording", Strings.revision) + " · " + modelData
                            labelColour: TarvoColors.textSecondary
                            onSelect: sheet.logic.stop(index)
                        }
                    }
                    LiveSheetRow {
                        id: favouriteRow
                        objectName: "liveSheetFavourite"
                        enabled: sheet.logic.favouriteEnabled
                        icon: sheet.logic.favourite ? "favorite" : "favorite_border"
                        iconColour: sheet.logic.favourite ? TarvoColors.accent : TarvoColors.textSecondary
                        label: Strings.tr(sheet.logic.favourite ? "remove_from_favourites" : "add_to_favourites", Strings.revision)
                        onSelect: sheet.logic.toggleFavourite()
                    }
                    LiveSheetRow {
                        visible: sheet.logic.canSchedule
                        height: visible ? 52 : 0
                        objectName: "liveSheetSchedule"
                        icon: "schedule"
                        label: Strings.tr("schedule_recording", Strings.revision)
                        onSelect: sheet.logic.open("schedule")
                    }
                    LiveSheetRow {
                        visible: sheet.logic.canGroup
                        height: visible ? 52 : 0
                        objectName: "liveSheetGroup"
                        icon: "star_border"
                        label: Strings.tr("add_to_group", Strings.revision)
                        onSelect: sheet.logic.open("add_to_group")
                    }
                    LiveSheetRow {
                        objectName: "liveSheetShare"
                        icon: "share"
                        label: Strings.tr("share_to_friend", Strings.revision)
                        onSelect: sheet.logic.open("share")
                    }
                    LiveSheetRow {
                        objectName: "liveSheetGuide"
                        icon: "calendar_today"
                        label: Strings.tr("view_channel_epg", Strings.revision)
                        onSelect: sheet.logic.open("channel_epg")
                    }
                    LiveSheetRow {
                        objectName: "liveSheetHide"
                        icon: "visibility_off"
                        label: Strings.tr("hide_channel", Strings.revision)
                        subtitle: Strings.tr("hide_channel_subtitle", Strings.revision)
                        onSelect: sheet.logic.hide()
                    }
                }
            }
        }
    }
}
