import QtQuick
import TarvoTV
import TarvoTV.Onboarding

// The form that adds a playlist (an Xtream Codes login or an M3U address) or edits one.
//
// Properties: showAppBar (bool; false = the onboarding header instead of a title bar),
//             playlistId (string; the playlist to edit, "" adds one), pin (string; passed on
//             with an edit), busy / editing (read-only), controller (the behaviour).
// Signals:    saved(string playlistId) then done() after a successful save;
//             demoRequested() then done() after "Explore TarvoTV" turned demo mode on;
//             back() from the title bar's back button.
FocusScope {
    id: screen

    property bool showAppBar: true
    property alias playlistId: ctl.playlistId
    property alias pin: ctl.pin
    readonly property bool busy: ctl.busy
    readonly property bool editing: ctl.editing
    readonly property alias controller: ctl

    signal saved(string playlistId)
    signal demoRequested()
    signal done()
    signal back()

    AddPlaylistController {
        id: ctl
        objectName: "addPlaylistController"
        onSaved: (id) => screen.saved(id)
        onDemoRequested: screen.demoRequested()
        onDone: screen.done()
        onBusyEnded: Later.call(screen.focusSubmit)
        onPrefilled: screen.clearFieldErrors()
    }

    function focusSubmit() {
        if (!screen.visible) return
        FocusKit.moveFocus(submitButton)
        revealSubmit()
    }
    // The message that appeared above may have pushed an already focused button out of view,
    // and focus that does not move reveals nothing by itself. The focus kit's reveal measures the
    // layout as it is now and takes over from a reveal still running toward an older layout.
    function revealSubmit() { FocusKit.reveal(submitButton) }

    function insideTextInput() {
        for (const f of [nameField, serverField, userField, passwordField, m3uField, epgField])
            if (f.activeFocus && !f.buttonForm) return true
        return false
    }
    function onFormKey(event) {
        if (event.modifiers & ~Qt.KeypadModifier) return
        // Enter in a typed field is done with it: on to the control below.
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && insideTextInput()) {
            FocusKit.moveFocusDirectionally(FocusKit.Down)
            event.accepted = true
        }
    }
    // After a source is chosen the keys go on in the form, never in a field it has just hidden:
    // the first empty field of the chosen form, or the name when all are filled.
    function pickType(type) {
        if (ctl.busy) return
        ctl.pickType(type)
        const fields = type === AddPlaylistController.M3u ? [nameField, m3uField, epgField]
                                                          : [nameField, serverField, userField, passwordField]
        let open = null
        for (const f of fields) {
            if (f.controller && f.controller.text.trim() === "") {
                open = f
                break
            }
        }
        FocusKit.moveFocus(open || nameField)
    }
    function clearFieldErrors() {
        for (const f of [nameField, serverField, userField, passwordField, m3uField]) f.errorText = ""
    }
    function submitForm() {
        if (ctl.busy) return
        const fields = ctl.sourceType === AddPlaylistController.M3u
                ? [nameField, m3uField] : [nameField, serverField, userField, passwordField]
        let ok = true
        for (const f of fields) ok = f.validate() && ok
        if (ok) ctl.submit()
    }

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: form.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: form
                x: Math.max(16, (scroller.width - width) / 2)
                y: 16
                width: Math.min(scroller.width - 32, 640)
                Keys.onPressed: (event) => screen.onFormKey(event)
                // A message that grows above the focused main button keeps the button in view.
                onImplicitHeightChanged: if (submitButton.activeFocus) Later.call(screen.revealSubmit)

                // Title bar (every use but onboarding).
                Row {
                    visible: screen.showAppBar
                    spacing: TarvoSpacing.md
                    height: visible ? implicitHeight + 16 : 0
                    TarvoFocusable {
                        id: backButton
                        objectName: "addPlaylistBack"
                        borderRadius: 20
                        onSelect: screen.back()
                        Item {
                            implicitWidth: 40; implicitHeight: 40
                            TarvoIcon { anchors.centerIn: parent; name: "arrow_back"; size: 24 }
                        }
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ctl.editing ? Strings.tr("edit_playlist", Strings.revision) : Strings.tr("add_playlist", Strings.revision)
                        textStyle: TarvoType.displaySmall
                    }
                }

                // Onboarding header.
                Column {
                    visible: !screen.showAppBar
                    width: parent.width
                    TarvoLogo {
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: 96
                        label: "TarvoTV"
                    }
                    Item { width: 1; height: 24 }
                    StyledText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: Strings.tr("add_your_playlist", Strings.revision)
                        textStyle: TarvoType.displayMedium
                    }
                    Item { width: 1; height: 8 }
                    StyledText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: Strings.tr("connect_provider_subtitle", Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.textSecondary
                    }
                    Item { width: 1; height: 24 }
                }

                Row {
                    spacing: TarvoSpacing.sm
                    AddPlaylistSourceChip {
                        id: xtreamChip
                        objectName: "sourceXtream"
                        label: "Xtream Codes"
                        selected: ctl.sourceType === AddPlaylistController.Xtream
                        autofocus: true
                        onSelect: screen.pickType(AddPlaylistController.Xtream)
                    }
                    AddPlaylistSourceChip {
                        id: m3uChip
                        objectName: "sourceM3u"
                        label: Strings.tr("m3u_url", Strings.revision)
                        selected: ctl.sourceType === AddPlaylistController.M3u
                        onSelect: screen.pickType(AddPlaylistController.M3u)
                    }
                }
                Item { width: 1; height: 24 }

                TvTextField {
                    id: nameField
                    objectName: "fieldName"
                    width: parent.width
                    controller: ctl.name
                    label: Strings.tr("playlist_name", Strings.revision)
                    hint: Strings.tr("hint_my_provider", Strings.revision)
                    validator: (t) => ctl.requiredError(t)
                    enabled: !ctl.busy
                    glow: true
                    // Up from the fields enters the chips at the selected one.
                    KeyNavigation.up: ctl.sourceType === AddPlaylistController.M3u ? m3uChip : xtreamChip
                }
                Item { width: 1; height: 16 }

                Column {
                    visible: ctl.sourceType === AddPlaylistController.Xtream
                    width: parent.width
                    TvTextField {
                        id: serverField
                        objectName: "fieldServer"
                        width: parent.width
                        controller: ctl.server
                        label: Strings.tr("server_url", Strings.revision)
                        hint: "http://provider.example:8080"
                        validator: (t) => ctl.requiredError(t)
                        enabled: !ctl.busy
                        glow: true
                    }
                    Item { width: 1; height: 16 }
                    TvTextField {
                        id: userField
                        objectName: "fieldUsername"
                        width: parent.width
                        controller: ctl.username
                        label: Strings.tr("username", Strings.revision)
                        validator: (t) => ctl.requiredError(t)
                        enabled: !ctl.busy
                        glow: true
                    }
                    Item { width: 1; height: 16 }
                    TvTextField {
                        id: passwordField
                        objectName: "fieldPassword"
                        width: parent.width
                        controller: ctl.password
                        label: Strings.tr("password", Strings.revision)
                        obscure: true
                        validator: (t) => ctl.requiredError(t)
                        enabled: !ctl.busy
                        glow: true
                    }
                    Item { width: 1; height: 16 }
                }

                Column {
                    visible: ctl.sourceType === AddPlaylistController.M3u
                    width: parent.width
                    TvTextField {
                        id: m3uField
                        objectName: "fieldM3u"
                        width: parent.width
                        controller: ctl.m3uUrl
                        label: Strings.tr("m3u_url", Strings.revision)
                        hint: "http://provider.example/playlist.m3u"
                        validator: (t) => ctl.requiredError(t)
                        enabled: !ctl.busy
                        glow: true
                    }
                    Item { width: 1; height: 16 }
                    TvTextField {
                        id: epgField
                        objectName: "fieldEpg"
                        width: parent.width
                        controller: ctl.epgUrl
                        label: Strings.tr("epg_url_optional", Strings.revision)
                        hint: "http://provider.example/xmltv.php"
                        enabled: !ctl.busy
                        glow: true
                    }
                    Item { width: 1; height: 16 }
                }

                // The failure, and for a line that has ended or is on hold the free features.
                Column {
                    visible: ctl.errorText !== ""
                    width: parent.width
                    Item { width: 1; height: 8 }
                    Rectangle {
                        objectName: "addPlaylistError"
                        width: parent.width
                        height: errorRow.implicitHeight + 24
                        radius: TarvoRadii.card
                        color: TarvoColors.withAlpha(TarvoColors.error, 0.12)
                        Row {
                            id: errorRow
                            x: 12; y: 12
                            width: parent.width - 24
                            spacing: TarvoSpacing.sm
                            TarvoIcon { name: "error_outline"; size: 20; color: TarvoColors.error }
                            StyledText {
                                objectName: "addPlaylistErrorText"
                                width: parent.width - 28
                                wrapMode: Text.WordWrap
                                text: ctl.errorText
                                textStyle: TarvoType.bodyMedium
                                color: "white"
                            }
                        }
                    }
                    Column {
                        visible: ctl.offersFreeFeatures
                        width: parent.width
                        Item { width: 1; height: 12 }
                        Rectangle {
                            objectName: "freeFeaturesOffer"
                            width: parent.width
                            height: offer.implicitHeight + 32
                            radius: TarvoRadii.card
                            color: TarvoColors.withAlpha(TarvoColors.accent, 0.1)
                            Column {
                                id: offer
                                x: 16; y: 16
                                width: parent.width - 32
                                StyledText {
                                    width: parent.width
                                    wrapMode: Text.WordWrap
                                    text: Strings.tr("no_playlist_still_free", Strings.revision)
                                    textStyle: TarvoType.titleMedium
                                }
                                Item { width: 1; height: 8 }
                                StyledText {
                                    width: parent.width
                                    wrapMode: Text.WordWrap
                                    text: Strings.tr("no_playlist_still_free_body", Strings.revision)
                                    textStyle: TarvoType.bodyMedium
                                    color: TarvoColors.textSecondary
                                }
                                Item { width: 1; height: 12 }
                                AddPlaylistPrimaryButton {
                                    id: exploreButton
                                    objectName: "exploreFree"
                                    label: Strings.tr("explore_free", Strings.revision)
                                    onPressed: ctl.exploreFree()
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 24 }
                AddPlaylistPrimaryButton {
                    id: submitButton
                    objectName: "add-playlist-cta"
                    width: parent.width
                    label: ctl.submitLabel
                    busy: ctl.busy
                    onPressed: screen.submitForm()
                }

                Column {
                    visible: ctl.busy
                    width: parent.width
                    Item { width: 1; height: 12 }
                    TarvoDialogButton {
                        id: cancelButton
                        objectName: "addPlaylistCancel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: Strings.tr("cancel", Strings.revision)
                        onPressed: ctl.cancel()
                    }
                }
            }
        }
    }
}
