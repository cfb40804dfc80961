pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Onboarding

// Edits one profile: name, avatar (a letter or an icon on one of twelve colours), kid flag and
// an optional four-digit PIN. It never closes itself.
//
// Properties: profileId (string; "" = the profile "default", else the first), title (string),
//             showSkip (bool; whether a skip action exists), saving (read-only),
//             controller (the behaviour).
// Signals:    saved(string profileId) after the profile was stored; skipped() from "Skip".
FocusScope {
    id: screen

    property alias profileId: ctl.profileId
    property string title: Strings.tr("personalise_profile_title", Strings.revision)
    property bool showSkip: true
    readonly property bool saving: ctl.saving
    readonly property alias controller: ctl

    signal saved(string profileId)
    signal skipped()

    CreateProfileController {
        id: ctl
        objectName: "createProfileController"
        onSaved: (id) => screen.saved(id)
    }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true

        Item {
            id: titleBar
            width: parent.width
            height: 64
            StyledText {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: screen.title
                textStyle: TarvoType.displaySmall
            }
            TarvoFocusable {
                id: skipButton
                objectName: "profileSkip"
                visible: screen.showSkip
                enabled: !ctl.saving
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.lg
                anchors.verticalCenter: parent.verticalCenter
                borderRadius: TarvoRadii.card
                onSelect: if (enabled) screen.skipped()
                // At the top right the nearest control straight down is the last colour.
                KeyNavigation.down: nameField
                Item {
                    implicitWidth: skipText.implicitWidth + 24
                    implicitHeight: skipText.implicitHeight + 12
                    StyledText {
                        id: skipText
                        anchors.centerIn: parent
                        text: Strings.tr("skip", Strings.revision)
                        textStyle: TarvoType.titleMedium
                        color: TarvoColors.textSecondary
                    }
                }
            }
        }

        Flickable {
            id: scroller
            anchors.top: titleBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentWidth: width
            contentHeight: form.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: form
                x: Math.max(16, (scroller.width - width) / 2)
                y: 16
                width: Math.min(scroller.width - 32, 640)

                ProfileAvatar {
                    objectName: "avatarPreview"
                    anchors.horizontalCenter: parent.horizontalCenter
                    token: ctl.avatarToken
                    size: 96
                }
                Item { width: 1; height: 24 }
                TvTextField {
                    id: nameField
                    objectName: "profileName"
                    width: parent.width
                    controller: ctl.name
                    label: Strings.tr("profile_name", Strings.revision)
                    hint: Strings.tr("profile_name_hint", Strings.revision)
                    maxLength: 20
                    glow: true
                    autofocus: true
                    enabled: !ctl.saving
                    // The selector below is narrower than the field and starts at its left edge,
                    // where a straight-down search would miss it.
                    KeyNavigation.down: styleSegments.itemAt(ctl.useIcon ? 1 : 0)
                }
                Item { width: 1; height: 16 }
                StyledText { text: Strings.tr("avatar_style", Strings.revision); textStyle: TarvoType.titleMedium }
                Item { width: 1; height: 8 }
                Row {
                    spacing: 0
                    Repeater {
                        id: styleSegments
                        model: [{ label: Strings.tr("avatar_letter", Strings.revision), icon: false },
                                { label: Strings.tr("avatar_icon", Strings.revision), icon: true }]
                        TarvoFocusable {
                            id: segment
                            required property var modelData
                            required property int index
                            objectName: modelData.icon ? "styleIcon" : "styleLetter"
                            readonly property bool chosen: ctl.useIcon === modelData.icon
                            borderRadius: 20
                            enabled: !ctl.saving
                            onSelect: ctl.useIcon = modelData.icon
                            Rectangle {
                                implicitWidth: Math.max(120, segLabel.implicitWidth + 32)
                                implicitHeight: 40
                                radius: 20
                                color: segment.chosen
                                       ? TarvoColors.withAlpha(TarvoColors.accent, 0.18)
                                       : TarvoColors.bgSecondary
                                border.width: 1
                                border.color: segment.chosen ? TarvoColors.accent : TarvoColors.bgTertiary
                                StyledText {
                                    id: segLabel
                                    anchors.centerIn: parent
                                    text: segment.modelData.label
                                    textStyle: TarvoType.bodyMedium
                                    color: segment.chosen ? TarvoColors.accent : TarvoColors.textSecondary
                                    font.weight: segment.chosen ? 700 : 500
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 16 }
                Flow {
                    objectName: "iconPicker"
                    visible: ctl.useIcon
                    width: parent.width
                    spacing: TarvoSpacing.sm
                    Repeater {
                        model: AvatarToken.icons
                        TarvoFocusable {
                            id: iconChoice
                            required property string name
                            required property string material
                            objectName: "icon_" + name
                            borderRadius: TarvoRadii.pill
                            onSelect: ctl.icon = name
                            Rectangle {
                                implicitWidth: 48; implicitHeight: 48
                                radius: TarvoRadii.pill
                                color: TarvoColors.bgSecondary
                                border.width: ctl.icon === iconChoice.name ? 2 : 0
                                border.color: TarvoColors.accent
                                TarvoIcon {
                                    anchors.centerIn: parent
                                    name: iconChoice.material
                                    size: 24
                                    color: TarvoColors.textSecondary
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: ctl.useIcon ? 16 : 0 }
                Flow {
                    objectName: "colourPicker"
                    width: parent.width
                    spacing: TarvoSpacing.sm
                    Repeater {
                        model: AvatarToken.colours
                        TarvoFocusable {
                            id: colourChoice
                            required property color colour
                            required property int index
                            objectName: "colour_" + index
                            borderRadius: 18
                            onSelect: ctl.colour = index
                            Rectangle {
                                implicitWidth: 36; implicitHeight: 36
                                radius: 18
                                color: colourChoice.colour
                                border.width: ctl.colour === colourChoice.index ? 3 : 0
                                border.color: "white"
                            }
                        }
                    }
                }

                Item { width: 1; height: 16 }
                CreateProfileSwitchRow {
                    objectName: "kidSwitch"
                    width: parent.width
                    title: Strings.tr("kid_profile_title", Strings.revision)
                    subtitle: Strings.tr("kid_profile_subtitle", Strings.revision)
                    checked: ctl.isKid
                    enabled: !ctl.saving
                    onToggled: (on) => ctl.isKid = on
                }
                CreateProfileSwitchRow {
                    id: pinSwitch
                    objectName: "pinSwitch"
                    width: parent.width
                    title: Strings.tr("lock_with_pin", Strings.revision)
                    subtitle: Strings.tr("pin_subtitle", Strings.revision)
                    checked: ctl.pinLock
                    enabled: !ctl.saving
                    onToggled: (on) => ctl.pinLock = on
                }
                Column {
                    visible: ctl.pinLock
                    width: parent.width
                    Item { width: 1; height: 8 }
                    TvTextField {
                        id: pinField
                        objectName: "profilePin"
                        width: parent.width
                        controller: ctl.pin
                        label: Strings.tr("pin_label", Strings.revision)
                        obscure: true
                        keyboardType: "number"
                        maxLength: 4
                        glow: true
                        enabled: !ctl.saving
                    }
                }
                Column {
                    visible: ctl.errorText !== ""
                    width: parent.width
                    Item { width: 1; height: 8 }
                    StyledText {
                        objectName: "profileError"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: ctl.errorText
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.error
                    }
                }
                Item { width: 1; height: 24 }
                TarvoFocusable {
                    id: saveButton
                    objectName: "profileSave"
                    width: parent.width
                    borderRadius: TarvoRadii.pill
                    onSelect: if (!ctl.saving) ctl.save()
                    Rectangle {
                        implicitWidth: 200
                        implicitHeight: 48
                        width: parent ? parent.width : implicitWidth
                        height: 48
                        radius: TarvoRadii.pill
                        color: saveButton.focused ? TarvoColors.accentHover : TarvoColors.accent
                        StyledText {
                            anchors.centerIn: parent
                            visible: !ctl.saving
                            text: Strings.tr("save", Strings.revision)
                            textStyle: TarvoType.titleMedium
                            color: "white"
                            font.weight: 700
                        }
                        AddPlaylistBusyRing {
                            anchors.centerIn: parent
                            visible: ctl.saving
                        }
                    }
                }
            }
        }
    }
}
