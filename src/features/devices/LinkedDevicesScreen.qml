pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Devices

// The linked-devices page: the introduction, this device's code and PIN, linking another
// device, the devices already linked with what each watches, and what the sync keeps in step.
FocusScope {
    id: page
    objectName: "linkedDevicesScreen"

    required property LinkedDevicesState devices

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    TextController { id: codeInput }
    TextController { id: pinInput }

    Connections {
        target: page.devices
        function onMessage(text) { snack.show(text) }
        function onLinked() { codeInput.clear(); pinInput.clear() }
    }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: TarvoSpacing.lg
            anchors.topMargin: TarvoSpacing.lg
            spacing: TarvoSpacing.md
            PageBackButton {}
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("link_devices", Strings.revision)
                textStyle: TarvoType.displaySmall
            }
        }

        ManageSpinner {
            objectName: "linkedDevicesLoading"
            anchors.centerIn: parent
            visible: page.devices.loading
        }

        Flickable {
            id: flick
            objectName: "linkedDevicesList"
            anchors.top: bar.bottom
            anchors.topMargin: TarvoSpacing.sm
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 2 * TarvoSpacing.lg, 900)
            visible: !page.devices.loading
            clip: true
            contentHeight: body.height + 2 * TarvoSpacing.lg
            boundsBehavior: Flickable.StopAtBounds
            NumberAnimation { id: scrollAnim; target: flick; property: "contentY"; duration: 220; easing.type: Easing.OutCubic }

            FocusScope {
                id: body
                objectName: "linkedDevicesBody"
                y: TarvoSpacing.lg
                width: flick.width
                height: column.height
                focus: !page.devices.loading

                // Up and Down move the focus first; only where no control lies that way does the
                // page scroll, by 40 % of its height, and at either end the key goes unhandled.
                Keys.onPressed: (event) => {
                    if (event.key !== Qt.Key_Down && event.key !== Qt.Key_Up) return
                    if (FocusKit.moveFocusDirectionally(event.key === Qt.Key_Down ? FocusKit.Down : FocusKit.Up)) {
                        event.accepted = true
                        return
                    }
                    const step = (event.key === Qt.Key_Down ? 1 : -1) * page.height * 0.4
                    const room = Math.max(0, flick.contentHeight - flick.height)
                    const target = Math.max(0, Math.min(room, flick.contentY + step))
                    if (Math.abs(target - flick.contentY) < 1) return
                    scrollAnim.to = target
                    scrollAnim.restart()
                    event.accepted = true
                }

                Column {
                    id: column
                    width: parent.width
                    spacing: TarvoSpacing.lg

                    StyledText {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: Strings.tr("link_devices_intro", Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.textSecondary
                    }

                    // This device's code and PIN.
                    Rectangle {
                        width: parent.width
                        height: myCode.implicitHeight + 2 * TarvoSpacing.lg
                        radius: TarvoRadii.card
                        color: TarvoColors.bgSecondary
                        Column {
                            id: myCode
                            x: TarvoSpacing.lg
                            y: TarvoSpacing.lg
                            width: parent.width - 2 * TarvoSpacing.lg
                            spacing: TarvoSpacing.md
                            StyledText {
                                width: parent.width
                                text: Strings.tr("link_this_device", Strings.revision)
                                textStyle: TarvoType.labelSmall
                                font.letterSpacing: 1.1
                                color: TarvoColors.textSecondary
                            }
                            StyledText {
                                width: parent.width
                                objectName: "linkCodeUnavailable"
                                visible: !page.devices.hasCode
                                text: Strings.tr("link_code_unavailable", Strings.revision)
                                textStyle: TarvoType.bodyMedium
                            }
                            Row {
                                visible: page.devices.hasCode
                                width: parent.width
                                spacing: TarvoSpacing.md
                                Repeater {
                                    model: [{ key: "link_code", value: page.devices.code, name: "linkMyCode" },
                                            { key: "link_pin", value: page.devices.pin, name: "linkMyPin" }]
                                    delegate: Rectangle {
                                        id: block
                                        required property var modelData
                                        width: (myCode.width - TarvoSpacing.md) / 2
                                        height: blockColumn.implicitHeight + 2 * TarvoSpacing.md
                                        radius: TarvoRadii.card
                                        color: TarvoColors.bgTertiary
                                        Column {
                                            id: blockColumn
                                            anchors.centerIn: parent
                                            spacing: TarvoSpacing.xs
                                            StyledText {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: Strings.tr(block.modelData.key, Strings.revision)
                                                textStyle: TarvoType.labelSmall
                                                color: TarvoColors.textSecondary
                                            }
                                            StyledText {
                                                objectName: block.modelData.name
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: block.modelData.value
                                                textFormat: Text.PlainText
                                                textStyle: TarvoType.mono
                                                font.pixelSize: 36
                                                font.bold: true
                                                font.letterSpacing: 6
                                            }
                                        }
                                    }
                                }
                            }
                            StyledText {
                                visible: page.devices.hasCode
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: Strings.tr("link_code_hint", Strings.revision)
                                textStyle: TarvoType.bodySmall
                                color: TarvoColors.textSecondary
                            }
                            Row {
                                width: parent.width
                                visible: page.devices.hasCode
                                spacing: TarvoSpacing.md
                                DeviceButton {
                                    id: copyPill
                                    objectName: "linkCopyCode"
                                    icon: "content_copy"
                                    label: Strings.tr("copy", Strings.revision)
                                    usable: !page.devices.busy
                                    onSelect: page.devices.copyCode()
                                }
                                DeviceButton {
                                    objectName: "linkNewCode"
                                    icon: "autorenew"
                                    label: Strings.tr("link_new_code", Strings.revision)
                                    usable: !page.devices.busy
                                    onSelect: page.devices.newCode()
                                }
                            }
                        }
                    }

                    // Linking another device.
                    Rectangle {
                        width: parent.width
                        height: enter.implicitHeight + 2 * TarvoSpacing.lg
                        radius: TarvoRadii.card
                        color: TarvoColors.bgSecondary
                        Column {
                            id: enter
                            x: TarvoSpacing.lg
                            y: TarvoSpacing.lg
                            width: parent.width - 2 * TarvoSpacing.lg
                            spacing: TarvoSpacing.md
                            StyledText {
                                width: parent.width
                                text: Strings.tr("link_add_title", Strings.revision)
                                textStyle: TarvoType.labelSmall
                                font.letterSpacing: 1.1
                                color: TarvoColors.textSecondary
                            }
                            TvTextField {
                                objectName: "linkCodeField"
                                width: parent.width
                                controller: codeInput
                                label: Strings.tr("link_code", Strings.revision)
                                hint: "ABC123"
                                maxLength: 8
                                enabled: !page.devices.busy
                            }
                            TvTextField {
                                objectName: "linkPinField"
                                width: parent.width
                                controller: pinInput
                                label: Strings.tr("link_pin", Strings.revision)
                                hint: "1234"
                                maxLength: 6
                                enabled: !page.devices.busy
                            }
                            DeviceButton {
                                objectName: "linkConnect"
                                width: parent.width
                                wide: true
                                filled: true
                                usable: !page.devices.busy
                                label: page.devices.busy ? Strings.tr("please_wait", Strings.revision) : Strings.tr("link_connect", Strings.revision)
                                onSelect: page.devices.claim(codeInput.text, pinInput.text)
                            }
                        }
                    }

                    // The linked devices.
                    StyledText {
                        width: parent.width
                        objectName: "linkNoneYet"
                        visible: page.devices.linkedCount === 0
                        text: Strings.tr("link_none_yet", Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.textSecondary
                    }
                    StyledText {
                        width: parent.width
                        visible: page.devices.linkedCount > 0
                        text: Strings.tr("link_linked_devices", Strings.revision)
                        textStyle: TarvoType.labelSmall
                        font.letterSpacing: 1.1
                        color: TarvoColors.textSecondary
                    }
                    Repeater {
                        model: page.devices.devices
                        delegate: Rectangle {
                            id: deviceCard
                            required property string deviceId
                            required property string name
                            required property string watching
                            required property bool direct
                            objectName: "linkedDevice_" + deviceId
                            width: column.width
                            height: Math.max(56, lines.implicitHeight) + 2 * TarvoSpacing.md
                            radius: TarvoRadii.card
                            color: TarvoColors.bgSecondary
                            TarvoIcon {
                                id: deviceIcon
                                anchors.left: parent.left
                                anchors.leftMargin: TarvoSpacing.md
                                anchors.verticalCenter: parent.verticalCenter
                                name: "devices"
                                size: 28
                                color: TarvoColors.textSecondary
                            }
                            Column {
                                id: lines
                                anchors.left: deviceIcon.right
                                anchors.leftMargin: TarvoSpacing.md
                                anchors.right: unlinkButton.visible ? unlinkButton.left : parent.right
                                anchors.rightMargin: TarvoSpacing.md
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: TarvoSpacing.xs
                                StyledText {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: deviceCard.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textStyle: TarvoType.titleMedium
                                }
                                StyledText {
                                    objectName: "linkedDeviceWatching"
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    visible: deviceCard.watching !== ""
                                    text: deviceCard.watching
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textStyle: TarvoType.bodySmall
                                    color: TarvoColors.textSecondary
                                }
                                StyledText {
                                    objectName: "linkedDeviceVia"
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    visible: !deviceCard.direct
                                    text: Strings.tr("link_via_another", Strings.revision)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textStyle: TarvoType.bodySmall
                                    color: TarvoColors.textTertiary
                                }
                            }
                            TarvoFocusable {
                                id: unlinkButton
                                objectName: "linkUnlink_" + deviceCard.deviceId
                                visible: deviceCard.direct
                                anchors.right: parent.right
                                anchors.rightMargin: TarvoSpacing.md
                                anchors.verticalCenter: parent.verticalCenter
                                width: 48
                                height: 48
                                borderRadius: 24
                                onSelect: page.devices.unlink(deviceCard.deviceId, deviceCard.name)
                                TarvoIcon {
                                    anchors.centerIn: parent
                                    name: "link_off"
                                    color: TarvoColors.error
                                }
                            }
                        }
                    }

                    // What the sync keeps in step.
                    Rectangle {
                        width: parent.width
                        height: what.implicitHeight + 2 * TarvoSpacing.lg
                        radius: TarvoRadii.card
                        color: TarvoColors.bgSecondary
                        Column {
                            id: what
                            x: TarvoSpacing.lg
                            y: TarvoSpacing.lg
                            width: parent.width - 2 * TarvoSpacing.lg
                            spacing: TarvoSpacing.sm
                            StyledText {
                                width: parent.width
                                text: Strings.tr("sync_what_title", Strings.revision)
                                textStyle: TarvoType.labelSmall
                                font.letterSpacing: 1.1
                                color: TarvoColors.textSecondary
                            }
                            StyledText {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: Strings.tr("sync_what_sub", Strings.revision)
                                textStyle: TarvoType.bodySmall
                                color: TarvoColors.textSecondary
                            }
                            Repeater {
                                model: ["sync_channels", "sync_movies_series", "sync_watchlist", "sync_groups", "sync_playlists"]
                                delegate: Row {
                                    width: what.width
                                    id: syncLine
                                    required property string modelData
                                    spacing: TarvoSpacing.sm
                                    TarvoIcon { name: "check"; size: 20; color: TarvoColors.accent }
                                    StyledText { text: Strings.tr(syncLine.modelData, Strings.revision); textStyle: TarvoType.bodyMedium }
                                }
                            }
                            StyledText {
                                anchors.left: parent.left
                                anchors.leftMargin: 28
                                width: parent.width - 28
                                wrapMode: Text.WordWrap
                                text: Strings.tr("sync_playlists_sub", Strings.revision)
                                textStyle: TarvoType.bodySmall
                                color: TarvoColors.textSecondary
                            }
                            Row {
                                width: parent.width
                                spacing: TarvoSpacing.sm
                                TarvoIcon { id: infoIcon; name: "info_outline"; size: 20; color: TarvoColors.textSecondary }
                                StyledText {
                                    width: parent.width - infoIcon.width - TarvoSpacing.sm
                                    wrapMode: Text.WordWrap
                                    text: Strings.tr("sync_recordings_note", Strings.revision)
                                    textStyle: TarvoType.bodySmall
                                    color: TarvoColors.textSecondary
                                }
                            }
                            DeviceButton {
                                objectName: "linkSyncNow"
                                width: parent.width
                                wide: true
                                usable: !page.devices.busy
                                label: page.devices.busy ? Strings.tr("please_wait", Strings.revision) : Strings.tr("sync_now", Strings.revision)
                                onSelect: page.devices.syncNow()
                            }
                            StyledText {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: Strings.tr("sync_auto_note", Strings.revision)
                                textStyle: TarvoType.bodySmall
                                color: TarvoColors.textSecondary
                            }
                        }
                    }
                }
            }
        }
    }

    DeviceSnack { id: snack }
}
