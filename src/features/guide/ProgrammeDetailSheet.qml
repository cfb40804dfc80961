pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// A programme's detail sheet: channel, title, LIVE and the times, the description, then the
// buttons the grid offers for it (watch, record, remind; "close" alone for an ended one).
// A button sends `action(name)`; the grid closes the sheet and runs it.
FocusScope {
    id: sheet

    // channelName, title, times, onAir, description, watch, record, remind.
    property var details: ({})
    property real keyboardInset: DeviceKeyboard.inset
    readonly property var buttons: {
        const out = []
        if (sheet.details.watch) out.push({ name: "watch", label: Strings.tr("watch_now", Strings.revision), icon: "play_arrow" })
        if (sheet.details.record) out.push({ name: "record", label: Strings.tr("record", Strings.revision), icon: "fiber_manual_record" })
        if (sheet.details.remind) out.push({ name: "remind", label: Strings.tr("remind_me", Strings.revision), icon: "notifications" })
        if (out.length === 0) out.push({ name: "close", label: Strings.tr("close", Strings.revision), icon: "close" })
        return out
    }

    signal action(string name)
    signal closeRequested()

    function close() { sheet.closeRequested() }

    anchors.fill: parent
    focus: true
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Escape || e.key === Qt.Key_Back) {
            e.accepted = true
            sheet.close()
        }
    }
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: TarvoColors.scrim
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: sheet.close() }
    }
    Item {
        id: panel
        objectName: "detailPanel"
        width: parent.width
        height: Math.min(body.implicitHeight + 2 * TarvoSpacing.xl, sheet.height * 0.8)
        y: sheet.height - height - sheet.keyboardInset
        MouseArea { anchors.fill: parent }
        Rectangle { anchors.fill: parent; radius: TarvoRadii.popup; color: TarvoColors.bgSecondary }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height / 2
            color: TarvoColors.bgSecondary
        }
        Column {
            id: body
            x: TarvoSpacing.xl
            y: TarvoSpacing.xl
            width: parent.width - 2 * TarvoSpacing.xl
            spacing: TarvoSpacing.sm
            StyledText {
                width: parent.width
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: sheet.details.channelName || ""
            }
            StyledText {
                objectName: "detailTitle"
                width: parent.width
                textStyle: TarvoType.titleLarge
                color: "white"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: sheet.details.title || ""
            }
            Row {
                spacing: TarvoSpacing.sm
                LiveBadge { visible: sheet.details.onAir === true; anchors.verticalCenter: parent.verticalCenter }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                    text: sheet.details.times || ""
                }
            }
            Flickable {
                visible: (sheet.details.description || "") !== ""
                width: parent.width
                height: Math.min(description.implicitHeight, 160)
                contentHeight: description.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                StyledText {
                    id: description
                    width: parent.width
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textSecondary
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: sheet.details.description || ""
                }
            }
            Item { width: 1; height: TarvoSpacing.sm }
            Flow {
                id: buttonRow
                width: parent.width
                spacing: TarvoSpacing.md
                Repeater {
                    model: sheet.buttons
                    TarvoFocusable {
                        id: button
                        required property var modelData
                        required property int index
                        objectName: "sheetButton_" + modelData.name
                        borderRadius: 10
                        autofocus: index === 0
                        onSelect: {
                            if (button.modelData.name === "close") sheet.close()
                            else sheet.action(button.modelData.name)
                        }
                        Rectangle {
                            implicitWidth: content.implicitWidth + 2 * TarvoSpacing.lg
                            implicitHeight: 44
                            radius: 10
                            color: TarvoColors.bgTertiary
                            Row {
                                id: content
                                anchors.centerIn: parent
                                spacing: TarvoSpacing.sm
                                TarvoIcon { name: button.modelData.icon; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                StyledText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    textStyle: TarvoType.bodyMedium
                                    color: "white"
                                    text: button.modelData.label
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
