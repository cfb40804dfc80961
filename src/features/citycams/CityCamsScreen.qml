pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Citycams

// City cameras: the groups on the left (a strip above on narrow windows), the chosen group's
// cameras as a grid; a still camera opens full screen and refreshes every 30 s, Back returns to
// the grid. Live streams open in the clip player.
Rectangle {
    id: page
    objectName: "cityCamsScreen"

    required property CityCamsState cams
    property string activity: ""
    readonly property bool wide: width >= 600

    color: page.cams.camOpen ? "black" : TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }

    function seatRail() {
        const tile = rail.itemAtIndex(page.cams.chosenGroup)
        if (tile) tile.forceActiveFocus()
        else back.forceActiveFocus()
    }
    RootNavigator.popGuard: function() {
        if (!page.cams.camOpen) return true
        page.closeCam()
        return false
    }
    function closeCam() {
        page.cams.closeCam()
        if (page.cams.groupChosen) Later.call(page.seatRail)
    }
    Connections {
        target: page.cams
        function onCamChanged() { if (page.cams.camOpen) Later.call(() => camBack.forceActiveFocus()) }
    }
    Timer { interval: 0; running: true; onTriggered: page.seatRail() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        visible: !page.cams.camOpen
        onLost: page.seatRail()

        Item {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 64
            PageBackButton { id: back; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter }
            StyledText {
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("cams_title", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }
        StyledText {
            objectName: "camsUnavailable"
            visible: page.cams.status === "empty"
            anchors.centerIn: parent
            text: Strings.tr("cams_unavailable", Strings.revision)
            color: TarvoColors.textSecondary
        }

        ListView {
            id: rail
            objectName: "camGroups"
            visible: page.cams.status === "ready"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.top: bar.bottom
            anchors.bottom: page.wide ? parent.bottom : undefined
            width: page.wide ? 210 : parent.width - 32
            height: page.wide ? undefined : 104
            orientation: page.wide ? ListView.Vertical : ListView.Horizontal
            spacing: 8
            clip: true
            bottomMargin: page.wide ? 24 : 0
            rightMargin: page.wide ? 0 : 24
            model: page.cams.groups
            Keys.onRightPressed: (event) => {
                const first = grid.itemAtIndex(0)
                if (page.wide && first) { first.forceActiveFocus(); event.accepted = true }
            }
            delegate: TarvoFocusable {
                id: group
                required property int index
                required property string groupId
                required property string name
                required property string country
                required property string artwork
                required property bool selected
                objectName: "camGroup_" + groupId
                width: page.wide ? rail.width : 168
                height: page.wide ? 92 : 104
                showRing: false
                borderRadius: 8
                onSelect: page.cams.chooseGroup(index)
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    clip: true
                    color: group.selected ? TarvoColors.withAlpha(TarvoColors.sideSky, 0.12) : TarvoColors.sideTileFill
                    Image {
                        anchors.fill: parent
                        visible: group.artwork !== ""
                        source: group.artwork
                        sourceSize.width: 420
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, group.focused ? 0.42 : 0.62) }
                    Column {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: 12
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText { width: parent.width; text: group.name; font.bold: true; color: "white"; elide: Text.ElideRight; maximumLineCount: 1 }
                        StyledText { width: parent.width; text: group.country; textStyle: TarvoType.bodySmall; color: TarvoColors.textSecondary; elide: Text.ElideRight; maximumLineCount: 1 }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: group.focused ? 3 : (group.selected ? 1 : 0)
                        border.color: group.focused ? TarvoColors.sideSky : TarvoColors.withAlpha(TarvoColors.sideSky, 0.55)
                        Behavior on border.width { NumberAnimation { duration: 120 } }
                    }
                }
            }
        }

        Item {
            id: gridBox
            visible: page.cams.status === "ready"
            anchors.left: page.wide ? rail.right : parent.left
            anchors.leftMargin: 16
            anchors.top: page.wide ? bar.bottom : rail.bottom
            anchors.topMargin: page.wide ? 0 : 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16

            StyledText {
                objectName: "camsGridUnavailable"
                visible: page.cams.gridStatus === "empty"
                anchors.centerIn: parent
                text: Strings.tr("cams_unavailable", Strings.revision)
                color: TarvoColors.textSecondary
            }
            StyledText {
                id: header
                objectName: "camsHeader"
                visible: page.cams.gridStatus === "ready"
                text: Strings.tr(page.cams.gridHeaderKey, Strings.revision)
                color: TarvoColors.textSecondary
            }
            GridView {
                id: grid
                objectName: "camsGrid"
                visible: page.cams.gridStatus === "ready"
                anchors.top: header.bottom
                anchors.topMargin: 12
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: creditLine.top
                anchors.bottomMargin: 8
                cellWidth: width / 3
                cellHeight: cellWidth * 11 / 16
                clip: true
                currentIndex: -1
                model: page.cams.cams
                Keys.onLeftPressed: (event) => {
                    if (page.wide && grid.currentIndex % 3 === 0) { page.seatRail(); event.accepted = true }
                    else event.accepted = false
                }
                delegate: TarvoFocusable {
                    id: cam
                    required property int index
                    required property string label
                    required property string image
                    required property bool live
                    objectName: "cam_" + index
                    width: grid.cellWidth - 12
                    height: grid.cellHeight - 12
                    showRing: false
                    onSelect: page.cams.openCam(index)
                    onFocusChange: (on) => { if (on) grid.currentIndex = index }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        clip: true
                        color: TarvoColors.sideTileFill
                        // Thumbnails stay out of the shared image cache: they are this page's only.
                        Image { anchors.fill: parent; source: cam.image; sourceSize.width: 480; fillMode: Image.PreserveAspectCrop; asynchronous: true; cache: false }
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: camLabel.implicitHeight + 16
                            gradient: Gradient {
                                GradientStop { position: 0.0; color: "transparent" }
                                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.85) }
                            }
                            StyledText { id: camLabel; anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; anchors.margins: 8; text: cam.label; color: "white"; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight }
                        }
                        Rectangle { anchors.fill: parent; radius: 8; color: "transparent"; border.width: cam.focused ? 3 : 0; border.color: "white"; Behavior on border.width { NumberAnimation { duration: 120 } } }
                    }
                }
            }
            StyledText {
                id: creditLine
                anchors.bottom: parent.bottom
                text: page.cams.credit
                textStyle: TarvoType.labelSmall
                color: TarvoColors.textTertiary
            }
        }
    }

    // One still camera, full screen.
    Item {
        objectName: "camView"
        anchors.fill: parent
        visible: page.cams.camOpen
        CamStill { anchors.fill: parent; url: page.cams.camStill }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 120
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.85) }
            }
            Column {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 24
                StyledText { objectName: "camName"; text: page.cams.camName; textStyle: TarvoType.displaySmall; color: "white" }
                StyledText { text: Strings.tr("cams_refreshing", Strings.revision); color: TarvoColors.textSecondary }
            }
        }
        TarvoFocusable {
            id: camBack
            objectName: "camBack"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 16
            width: 44
            height: 44
            showRing: false
            borderRadius: 22
            onSelect: page.closeCam()
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: Qt.rgba(1, 1, 1, camBack.focused ? 0.24 : 0.12)
                border.width: camBack.focused ? 3 : 1
                border.color: Qt.rgba(1, 1, 1, camBack.focused ? 1 : 0.3)
                TarvoIcon { anchors.centerIn: parent; name: "arrow_back"; size: 24; color: "white"; mirrorsRightToLeft: true }
            }
        }
    }
}
