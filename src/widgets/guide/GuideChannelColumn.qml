pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV

// The channels of the chosen group, 64 px each: position (or the recording dot), logo, title,
// what is on now with its progress, and the play mark on the playing channel.
Column {
    id: column
    property string title: ""
    property var channels: null // roles: title, contentId, logo, nowTitle, progress, recording, highlighted, plainScript
    property int focusedIndex: 0
    property bool focused: false
    property bool searchRows: true
    property string searchText: ""
    property string playingId: ""
    property bool showLogos: true
    property bool touch: false
    signal tapped(int index)

    // Once for the column: a delegate's own Qt.rgba ran again on every move of the focus.
    readonly property color focusFill: TarvoColors.withAlpha(TarvoColors.accent, 0.9)

    spacing: 8
    opacity: focused ? 1 : 0.88
    // The focused row stays in view as it moves (the list scrolls only when it would leave it).
    onFocusedIndexChanged: if (focusedIndex >= 0) chList.positionViewAtIndex(focusedIndex, ListView.Contain)

    StyledText {
        width: parent.width
        // On the reading side: a text aligns by its own direction, so right to left a Latin
        // name (and a heading without a width) stayed at the left.
        horizontalAlignment: Text.AlignLeft
        textStyle: TarvoType.labelSmall
        font.weight: Font.Bold
        color: Qt.rgba(1, 1, 1, 0.6)
        text: column.title
    }
    GuideSearchRow {
        visible: column.searchRows
        width: parent.width
        text: column.searchText
        hint: Strings.tr("search_channels", Strings.revision)
        focused: column.focused && column.focusedIndex < 0
    }
    ListView {
        id: chList
        width: parent.width
        height: column.height - y
        clip: true
        model: column.channels
        // A row scrolled out is kept for the next one scrolled in (a held key moves one a press).
        reuseItems: true
        // No rows made beyond the view: every row the list holds is moved again by each step of
        // the scroll (a held key steps once a press), and a row scrolled in is a reused one anyway.
        cacheBuffer: 0
        Component.onCompleted: contentY = GuideOverlayRules.scrollOffset(column.focusedIndex, 3, 64, 1e9)
        delegate: Rectangle {
            id: chRow
            required property int index
            required property string title
            required property string contentId
            required property string logo
            required property string nowTitle
            required property real progress
            required property bool recording
            // The model's role, not `index === column.focusedIndex`: a move then re-evaluates the two
            // rows it concerns, not every delegate the view holds.
            required property bool highlighted
            // The title and what is on now are laid out without shaping when their script needs
            // none (a held key brings a row in on every press).
            required property bool plainScript
            readonly property bool hasFocus: chRow.highlighted && column.focused && column.focusedIndex >= 0
            readonly property bool onNow: chRow.nowTitle.length > 0
            objectName: "guideChannelRow_" + chRow.index
            width: chList.width
            height: 64
            radius: 8
            color: hasFocus ? column.focusFill : "transparent"
            border.color: "white"
            border.width: hasFocus ? 2 : 0
            Item {
                id: slot
                // Anchored, not placed by x: the row mirrors right to left.
                anchors.left: parent.left
                anchors.leftMargin: 4
                width: 30
                height: parent.height
                StyledText {
                    visible: !chRow.recording
                    anchors.centerIn: parent
                    textStyle: TarvoType.labelSmall
                    // Digits only: drawn right without shaping.
                    font.preferShaping: false
                    color: Qt.rgba(1, 1, 1, 0.7)
                    text: chRow.index + 1
                }
                Rectangle {
                    visible: chRow.recording
                    anchors.centerIn: parent
                    width: 12; height: 12; radius: 6
                    color: TarvoColors.error
                    SequentialAnimation on opacity {
                        running: chRow.recording
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.35; duration: 900; easing.type: Easing.InOutQuad }
                        NumberAnimation { from: 0.35; to: 1; duration: 900; easing.type: Easing.InOutQuad }
                    }
                }
            }
            ChannelAvatar {
                id: logo
                anchors.left: slot.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 40
                radius: 4
                name: chRow.title
                logoUrl: chRow.logo
                showLogo: column.showLogos
            }
            Column {
                anchors.left: logo.right
                anchors.leftMargin: 10
                anchors.right: playMark.visible ? playMark.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    width: parent.width
                    textStyle: TarvoType.bodyMedium
                    font.weight: Font.Bold
                    font.preferShaping: !chRow.plainScript
                    horizontalAlignment: Text.AlignLeft
                    color: "white"
                    // One line needs no line breaking.
                    wrapMode: chRow.onNow ? Text.NoWrap : Text.Wrap
                    maximumLineCount: chRow.onNow ? 1 : 2
                    elide: Text.ElideRight
                    text: chRow.title
                }
                StyledText {
                    visible: chRow.onNow
                    topPadding: 2
                    width: parent.width
                    textStyle: TarvoType.bodySmall
                    font.preferShaping: !chRow.plainScript
                    horizontalAlignment: Text.AlignLeft
                    color: Qt.rgba(1, 1, 1, 0.7)
                    elide: Text.ElideRight
                    text: chRow.nowTitle
                }
                Item {
                    visible: chRow.onNow && chRow.progress >= 0
                    width: parent.width
                    height: 6
                    Rectangle {
                        y: 3
                        width: parent.width; height: 3; radius: 2
                        color: Qt.rgba(1, 1, 1, 0.18)
                        Rectangle {
                            width: parent.width * Math.max(0, chRow.progress)
                            height: 3; radius: 2
                            color: chRow.hasFocus ? "white" : TarvoColors.accentHover
                        }
                    }
                }
            }
            TarvoIcon {
                id: playMark
                visible: column.playingId.length > 0 && chRow.contentId === column.playingId
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "play_arrow"
                size: 20
                color: chRow.hasFocus ? "white" : TarvoColors.guideCatchup
            }
            TapHandler { enabled: column.touch; onTapped: column.tapped(chRow.index) }
        }
    }
}
