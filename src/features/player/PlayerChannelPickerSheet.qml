pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV
import TarvoTV.Player

// The channel list over the player: a bottom sheet (at most 85 % of the screen's height) with
// every channel of the zap list, the current one marked and focused, opened scrolled so that it
// shows near the top. Selecting a row closes the sheet with it; Back or a tap outside closes it
// without a choice.
FocusScope {
    id: sheet
    objectName: "playerChannelPicker"
    required property ChannelPickerState picker

    anchors.fill: parent
    focus: true

    // The sheet goes once the screen has taken the answer (on the next turn of the event loop).
    function answer(index) {
        if (index < 0)
            sheet.picker.dismiss();
        else
            sheet.picker.choose(index);
    }

    Keys.onEscapePressed: sheet.answer(-1)
    Keys.onBackPressed: sheet.answer(-1)

    MouseArea {
        objectName: "playerChannelPickerBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: sheet.answer(-1)
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
        }
    }

    Rectangle {
        id: panel
        objectName: "playerChannelPickerPanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Rounded at the top only: the lower corners lie below the window's edge.
        anchors.bottomMargin: -radius
        height: Math.min(sheet.height * 0.85, header.height + list.contentHeight + TarvoSpacing.lg) + radius
        radius: 16
        color: TarvoColors.bgSecondary

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Item {
            id: header
            width: parent.width
            height: title.implicitHeight + 16 + 8
            StyledText {
                id: title
                x: 16
                y: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.titleMedium
                text: Strings.tr("channel_list", Strings.revision)
            }
        }

        ListView {
            id: list
            // Page Up and Page Down move a screenful of rows.
            Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(list, event.key) }
            objectName: "playerChannelPickerList"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: panel.radius
            width: parent.width
            clip: true
            focus: true
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.picker.rows
            currentIndex: sheet.picker.currentIndex
            Component.onCompleted: {
                // Where the list opens; the current row takes the focus without moving it.
                list.contentY = Math.min(sheet.picker.initialOffset, Math.max(0, list.contentHeight - list.height));
            }
            delegate: TarvoFocusable {
                id: row
                required property int index
                required property var modelData
                readonly property bool current: row.modelData.current === true
                objectName: "playerChannelRow_" + row.index
                width: ListView.view.width
                height: Math.max(60, box.implicitHeight + 20)
                borderRadius: 0
                focus: row.ListView.isCurrentItem
                onSelect: sheet.answer(row.index)

                Rectangle {
                    anchors.fill: parent
                    color: row.current ? TarvoColors.withAlpha(TarvoColors.accent, 0.16) : "transparent"
                }
                Row {
                    id: box
                    x: 16
                    width: row.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: box.width - (playing.visible ? playing.width + box.spacing : 0)
                        StyledText {
                            width: parent.width
                            // Mirrored to the right in right-to-left languages, whatever the name's script.
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodyLarge
                            color: row.current ? "white" : TarvoColors.textSecondary
                            font.weight: row.current ? Font.Bold : Font.Medium
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            text: row.modelData.title
                        }
                        StyledText {
                            width: parent.width
                            visible: row.modelData.subtitle !== ""
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.textTertiary
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            text: row.modelData.subtitle
                        }
                    }
                    TarvoIcon {
                        id: playing
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.current
                        name: "play_arrow"
                        size: 18
                        color: TarvoColors.accent
                    }
                }
            }
        }
    }
}
