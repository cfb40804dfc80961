pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Films

// Favourites: the group bar (the user's groups, then the new-group chip) over the favourite
// titles, or, with a group open, its back pill over the group's titles.
FocusScope {
    id: section

    required property VodTabState tab

    function toPoster() { return section.tab.focusFirstPoster() }
    function toChip() { return section.tab.focusChip(VodTabState.Favourites) }

    ListView {
        id: groupBar
        objectName: "vodGroupBar"
        visible: !section.tab.groupOpen
        x: 16
        width: parent.width - 32
        height: visible ? 48 : 0
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        model: section.tab.groupChips
        keyNavigationEnabled: false
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Up) event.accepted = section.toChip()
            else if (event.key === Qt.Key_Down) event.accepted = section.toPoster()
        }
        delegate: SectionChip {
            id: groupChip
            required property int index
            required property string groupId
            required property string name
            required property bool isNew
            required property string label
            objectName: isNew ? "vodGroupNew" : "vodGroupChip" + index
            height: 40
            y: 4
            width: metrics.advanceWidth + (groupChip.isNew ? 28 : 0) + 40
            title: groupChip.name
            icon: groupChip.isNew ? TarvoIcons.glyph("add") : ""
            iconColor: TarvoColors.accent
            onSelect: groupChip.isNew ? section.tab.createGroup() : section.tab.openGroup(groupChip.groupId, groupChip.name)
            Keys.onLeftPressed: (e) => { e.accepted = groupChip.index > 0 && FocusKit.moveFocus(groupBar.itemAtIndex(groupChip.index - 1)) }
            Keys.onRightPressed: (e) => { e.accepted = groupChip.index < groupBar.count - 1 && FocusKit.moveFocus(groupBar.itemAtIndex(groupChip.index + 1)) }
            TextMetrics {
                id: metrics
                font: TarvoType.titleMedium.font
                text: groupChip.name
            }
            VodFocusNode { tab: section.tab; label: groupChip.label; target: groupChip.label.length > 0 ? groupChip : null }
        }
    }

    RecentlyWatchedButton {
        id: back
        objectName: "vodGroupBack"
        visible: section.tab.groupOpen
        x: 16
        y: 8
        showingRecent: true
        backLabel: "groups"
        Component.onCompleted: { back.onDown = section.toPoster; back.onUp = section.toChip }
        onTriggered: section.tab.closeGroup()
    }
    VodFocusNode { tab: section.tab; label: section.tab.label("GroupBack"); target: back.visible ? back.focusNode : null }

    VodSectionGrid {
        anchors.top: section.tab.groupOpen ? back.bottom : groupBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        focus: true
        tab: section.tab
        leaveTopTo: section.tab.label(section.tab.groupOpen ? "GroupBack" : "GroupBar")
    }
}
