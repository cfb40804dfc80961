pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.FreeHub

// The top of a category page: Back, the banner (its picture, or a gradient in the category's
// tint with its icon) with the title and blurb, the cities' camera rails (the live cameras'
// page only), and the status line.
Column {
    id: head

    required property HubCategoryState category
    // Columns of the camera rails, by the page's width.
    property int columns: 5

    readonly property bool holdsFocus: back.activeFocus

    function takeFocus() { back.forceActiveFocus() }
    // The page's first focus is Back, once the list has made its header.
    Component.onCompleted: Later.call(() => head.takeFocus())

    spacing: 16
    topPadding: 16
    bottomPadding: 0

    TarvoFocusable {
        id: back
        objectName: "hubBack"
        // Anchored rather than placed, so right to left it sits at the right.
        anchors.left: parent.left
        anchors.leftMargin: 16
        glow: false
        showRing: false
        borderRadius: 20
        width: backRow.implicitWidth + 28
        height: 40
        Accessible.role: Accessible.Button
        Accessible.name: Strings.tr("back", Strings.revision)
        onSelect: {
            const nav = back.RootNavigator.navigator
            if (nav) nav.maybePop()
        }
        Rectangle {
            anchors.fill: parent
            scale: back.focused ? 1.08 : 1.0
            radius: height / 2
            color: back.focused ? TarvoColors.accent : TarvoColors.bgSecondary
            border.width: back.focused ? 2 : 1
            border.color: back.focused ? "white" : TarvoColors.bgTertiary
            Row {
                id: backRow
                anchors.centerIn: parent
                spacing: 6
                TarvoIcon {
                    name: "arrow_back"
                    size: 18
                    anchors.verticalCenter: parent.verticalCenter
                    mirrorsRightToLeft: true
                }
                StyledText {
                    text: Strings.tr("back", Strings.revision)
                    textStyle: TarvoType.titleMedium
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Rectangle {
        id: banner
        objectName: "hubBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        width: head.width - 32
        height: width / 4
        radius: 16
        clip: true
        color: TarvoColors.bgSecondary
        gradient: head.category.banner === "" ? fallback : null
        Gradient {
            id: fallback
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.tint(TarvoColors.bgSecondary, TarvoColors.withAlpha(head.category.tint, 0.45)) }
            GradientStop { position: 1.0; color: TarvoColors.bgSecondary }
        }
        TarvoIcon {
            visible: head.category.banner === ""
            anchors.left: parent.left
            anchors.leftMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            name: head.category.icon
            size: 72
            color: head.category.tint
        }
        Artwork {
            anchors.fill: parent
            visible: head.category.banner !== ""
            url: head.category.banner
            icon: ""
            decodeWidth: 1280
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.horizontalCenter
            // Left of centre, and clear of the drawn icon on a narrower banner.
            width: Math.min(parent.width * 0.44, parent.width / 2 - (head.category.banner === "" ? 128 : 32))
            spacing: 8
            StyledText {
                objectName: "hubBannerTitle"
                width: parent.width
                // Set, so that it mirrors right to left (the default follows the text's own direction).
                horizontalAlignment: Text.AlignLeft
                text: head.category.title
                textStyle: TarvoType.displaySmall
                font.bold: true
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            StyledText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: head.category.blurb
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }

    Repeater {
        model: head.category.camRails
        HubCamRail {
            width: head.width
            columns: head.columns
            onPlay: (cityId, source) => head.category.playCam(cityId, source)
            onViewAllRequested: (cityId) => head.category.openCamGroup(cityId)
        }
    }

    BusyIndicator {
        objectName: "hubCategoryLoading"
        visible: head.category.status === "loading"
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
        width: visible ? 32 : 0
        height: visible ? 32 : 0
    }
    EmptyState {
        objectName: "hubCategoryStatus"
        visible: head.category.status === "error" || head.category.status === "empty"
        width: head.width
        height: visible ? implicitHeight : 0
        icon: head.category.status === "error" ? "cloud_off" : "construction"
        title: head.category.statusTitle
        message: head.category.statusText
    }
}
