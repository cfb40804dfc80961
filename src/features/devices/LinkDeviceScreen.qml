pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Devices

// The account-and-device page: the account status, the account page as a QR code and in the
// browser, this device's id and key, each copyable. Two columns from 820 px wide, one below.
FocusScope {
    id: page
    objectName: "linkDeviceScreen"

    required property LinkDeviceState link
    readonly property bool wide: width >= 820

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Connections {
        target: page.link
        function onMessage(text) { snack.show(text) }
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
                text: Strings.tr("account_device", Strings.revision)
                textStyle: TarvoType.displaySmall
            }
        }

        ManageSpinner {
            objectName: "linkDeviceLoading"
            anchors.centerIn: parent
            visible: page.link.phase === "loading"
        }

        Column {
            anchors.centerIn: parent
            spacing: TarvoSpacing.lg
            visible: page.link.phase === "failed"
            StyledText {
                objectName: "linkDeviceFailed"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.tr("could_not_reach_site", Strings.revision)
                textStyle: TarvoType.bodyLarge
            }
            DeviceButton {
                objectName: "linkDeviceRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                focus: page.link.phase === "failed"
                icon: "refresh"
                label: Strings.tr("retry", Strings.revision)
                onSelect: page.link.reload()
            }
        }

        Flickable {
            id: flick
            objectName: "linkDeviceList"
            anchors.top: bar.bottom
            anchors.topMargin: TarvoSpacing.sm
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            visible: page.link.phase === "ready"
            clip: true
            contentHeight: content.height + 2 * TarvoSpacing.lg
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -80) page.link.reload()
            NumberAnimation { id: scrollAnim; target: flick; property: "contentY"; duration: 220; easing.type: Easing.OutCubic }

            FocusScope {
                id: content
                objectName: "linkDeviceContent"
                focus: page.link.phase === "ready"
                x: (flick.width - width) / 2
                y: TarvoSpacing.lg
                width: page.wide ? Math.min(flick.width - 2 * TarvoSpacing.lg, 1100)
                                 : Math.min(flick.width - 2 * TarvoSpacing.lg, 720)
                height: page.wide ? Math.max(left.height, right.height) : left.height + TarvoSpacing.lg + right.height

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

                // Side by side the first column stands at the start: on the right, right to left.
                Column {
                    id: left
                    objectName: "linkDeviceLeft"
                    x: page.wide && Strings.isRightToLeft ? content.width - width : 0
                    width: page.wide ? (content.width - 32) / 2 : content.width
                    spacing: TarvoSpacing.lg

                    Rectangle {
                        objectName: "linkDeviceStatus"
                        width: parent.width
                        height: statusRow.implicitHeight + 2 * TarvoSpacing.md
                        radius: TarvoRadii.card
                        color: TarvoColors.bgSecondary
                        Row {
                            id: statusRow
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.left: parent.left
                            anchors.leftMargin: TarvoSpacing.md
                            spacing: TarvoSpacing.sm
                            readonly property color tone: page.link.status === "active" ? TarvoColors.kidSafe : TarvoColors.textSecondary
                            TarvoIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.link.status === "active" ? "verified" : (page.link.status === "checking" ? "cloud_sync" : "link_off")
                                color: statusRow.tone
                            }
                            StyledText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Strings.tr("account_status", Strings.revision) + ": "
                                textStyle: TarvoType.bodyMedium
                                color: TarvoColors.textSecondary
                            }
                            StyledText {
                                objectName: "linkDeviceStatusText"
                                anchors.verticalCenter: parent.verticalCenter
                                textStyle: TarvoType.titleMedium
                                color: statusRow.tone
                                text: page.link.status === "checking" ? Strings.tr("checking", Strings.revision)
                                    : page.link.status === "active"
                                      ? Strings.tr("active", Strings.revision)
                                        + (page.link.deviceLimit >= 0 ? " · " + page.link.deviceLimit + " " + Strings.tr("devices", Strings.revision) : "")
                                      : Strings.tr("not_linked", Strings.revision)
                            }
                        }
                    }
                    StyledText {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        horizontalAlignment: page.wide ? Text.AlignLeft : Text.AlignHCenter
                        text: Strings.tr("link_intro", Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.textSecondary
                    }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: TarvoSpacing.sm
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 180 + 24
                            height: 180 + 24
                            radius: TarvoRadii.card
                            color: "white"
                            QrCode {
                                objectName: "linkDeviceQr"
                                anchors.centerIn: parent
                                width: 180
                                height: 180
                                text: page.link.accountAddress
                            }
                        }
                        StyledText {
                            objectName: "linkDeviceAddress"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: page.link.accountAddressShown
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.textTertiary
                        }
                    }
                }

                Column {
                    id: right
                    objectName: "linkDeviceRight"
                    x: page.wide && !Strings.isRightToLeft ? left.width + 32 : 0
                    y: page.wide ? 0 : left.height + TarvoSpacing.lg
                    width: left.width
                    spacing: TarvoSpacing.lg

                    DeviceButton {
                        id: website
                        objectName: "linkDeviceWebsite"
                        width: parent.width
                        wide: true
                        focus: true
                        filled: true
                        icon: "open_in_new"
                        label: Strings.tr("open_website_manage", Strings.revision)
                        onSelect: page.link.openWebsite()
                    }
                    CredentialCard {
                        objectName: "linkDeviceIdCard"
                        width: parent.width
                        label: Strings.trDevice("mac_address", Strings.revision)
                        value: page.link.deviceId
                        copyValue: page.link.deviceId
                        large: true
                        onCopy: page.link.copy(label, copyValue)
                    }
                    CredentialCard {
                        objectName: "linkDeviceKeyCard"
                        width: parent.width
                        label: Strings.tr("device_key", Strings.revision)
                        value: page.link.deviceKey !== "" ? page.link.deviceKey : Strings.tr("key_unavailable_refresh", Strings.revision)
                        copyValue: page.link.deviceKey
                        onCopy: page.link.copy(label, copyValue)
                    }
                    DeviceButton {
                        objectName: "linkDeviceRefresh"
                        width: parent.width
                        wide: true
                        icon: "refresh"
                        label: Strings.tr("refresh_status", Strings.revision)
                        onSelect: page.link.refreshStatus()
                    }
                }
            }
        }
    }

    DeviceSnack { id: snack }
}
