import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Files

// The device's own videos and music: the access prompt until access is granted, then the recently
// played files, the videos and the music; a row plays in the program's player.
Rectangle {
    id: page
    objectName: "myFilesScreen"

    required property MyFilesState files

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: "My Files" }
    Timer { interval: 0; running: true; onTriggered: back.forceActiveFocus() }
    Connections {
        target: page.files
        function onMessage(text) { snack.text = text; snack.visible = true; hideSnack.restart() }
    }
    Connections {
        target: Qt.application
        function onStateChanged() { if (Qt.application.state === Qt.ApplicationActive) page.files.resumed() } // qmllint disable type
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: back.forceActiveFocus()

        Row {
            id: bar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { id: back; objectName: "myFilesBack" }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("my_files", Strings.revision)
                textStyle: TarvoType.displaySmall
                color: "white"
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: bar.verticalCenter
            spacing: 8
            MyFilesIconButton {
                objectName: "myFilesRecordings"
                icon: "fiber_manual_record"
                tip: Strings.tr("recordings", Strings.revision)
                onSelect: page.files.openRecordings()
            }
            MyFilesIconButton {
                objectName: "myFilesRescan"
                visible: page.files.granted && !page.files.loading
                icon: "refresh"
                tip: Strings.tr("rescan", Strings.revision)
                onSelect: page.files.rescan()
            }
        }

        Rectangle {
            visible: page.files.checking
            anchors.centerIn: parent
            width: 36; height: 36; radius: 18
            color: "transparent"
            border.width: 3
            border.color: TarvoColors.accent
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: page.files.checking }
        }

        Column {
            objectName: "myFilesPrompt"
            visible: !page.files.checking && !page.files.granted
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 520)
            spacing: 16
            TarvoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "folder"; size: 48; color: TarvoColors.textTertiary }
            StyledText { anchors.horizontalCenter: parent.horizontalCenter; text: Strings.tr("play_your_own_media", Strings.revision); textStyle: TarvoType.titleLarge; color: "white" }
            StyledText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Strings.tr("allow_media_access_msg", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
            EmptyActionButton {
                objectName: "myFilesAllow"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "check"
                busy: page.files.requesting
                label: Strings.tr("allow_access", Strings.revision)
                onSelect: page.files.requestPermission()
            }
            TarvoFocusable {
                anchors.horizontalCenter: parent.horizontalCenter
                onSelect: page.files.openSettings()
                StyledText { text: Strings.tr("open_settings", Strings.revision); textStyle: TarvoType.bodyMedium; color: TarvoColors.accent; padding: 8 }
            }
        }

        DpadScrollView {
            id: list
            visible: page.files.granted
            anchors.top: bar.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            StyledText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: Strings.tr("files_intro", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
            MyFilesSection {
                visible: page.files.recentCount > 0
                width: parent.width
                title: Strings.tr("recently_played", Strings.revision)
                rows: page.files.recent
                namePrefix: "myFilesRecent_"
                onPicked: (index) => page.files.playRecent(index)
            }
            MyFilesSection {
                width: parent.width
                title: Strings.tr("videos", Strings.revision)
                count: page.files.videoCount
                loading: page.files.loading
                emptyText: Strings.tr("no_videos_on_device", Strings.revision)
                rows: page.files.videos
                namePrefix: "myFilesVideo_"
                onPicked: (index) => page.files.playVideo(index)
            }
            MyFilesSection {
                width: parent.width
                title: Strings.tr("music", Strings.revision)
                count: page.files.musicCount
                loading: page.files.loading
                emptyText: Strings.tr("no_music_on_device", Strings.revision)
                rows: page.files.music
                namePrefix: "myFilesMusic_"
                onPicked: (index) => page.files.playMusic(index)
            }
            Item { width: 1; height: 8 }
            TarvoFocusable {
                objectName: "myFilesRemoveAccess"
                anchors.horizontalCenter: parent.horizontalCenter
                onSelect: confirm.open()
                StyledText { text: Strings.tr("remove_media_access", Strings.revision); textStyle: TarvoType.bodyMedium; color: TarvoColors.textTertiary; padding: 8 }
            }
        }
    }

    Dialog {
        id: confirm
        objectName: "myFilesRemoveDialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width - 48, 480)
        background: Rectangle { radius: 12; color: TarvoColors.bgSecondary }
        header: StyledText { padding: 20; text: Strings.tr("remove_media_access_title", Strings.revision); textStyle: TarvoType.displaySmall; color: "white" }
        contentItem: StyledText { wrapMode: Text.WordWrap; text: Strings.tr("remove_media_access_msg", Strings.revision); textStyle: TarvoType.bodyMedium; color: TarvoColors.textSecondary }
        footer: Row {
            padding: 16
            spacing: 12
            layoutDirection: Qt.RightToLeft
            EmptyActionButton { label: Strings.tr("open_settings", Strings.revision); onSelect: { confirm.close(); page.files.removeAccess() } }
            EmptyActionButton { label: Strings.tr("cancel", Strings.revision); onSelect: confirm.close() }
        }
    }

    Rectangle {
        id: snack
        property alias text: snackText.text
        objectName: "myFilesSnack"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: snackText.implicitWidth + 48
        height: 48
        radius: 12
        color: TarvoColors.bgTertiary
        StyledText { id: snackText; anchors.centerIn: parent; textStyle: TarvoType.bodyMedium; color: "white" }
        Timer { id: hideSnack; interval: 3000; onTriggered: snack.visible = false }
    }
}
