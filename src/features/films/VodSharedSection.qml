import QtQuick
import TarvoTV
import TarvoTV.Films

// Shared: the direction toggle, on the Movies tab the manage-shares pill, and the grid of the
// received shares or of those the user sent.
FocusScope {
    id: section

    required property VodTabState tab
    readonly property string withMeHalf: tab.label("SharedWithMeHalf")
    readonly property string byMeHalf: tab.label("SharedByMeHalf")

    function toPoster() { return section.tab.focusFirstPoster() }
    function toChip() { section.tab.focusChip(VodTabState.SharedWithMe) }

    Column {
        id: header
        x: 16
        y: 8
        spacing: 8
        SharedDirectionToggle {
            id: toggle
            objectName: "vodSharedToggle"
            byMe: section.tab.sentShown
            Component.onCompleted: { toggle.onUp = section.toChip }
            onChange: (byMe) => section.tab.setSharedDirection(byMe)
        }
        CatalogHeaderButton {
            id: manage
            objectName: "vodManageShares"
            visible: !section.tab.series
            icon: "manage_history"
            label: Strings.tr("manage_shares", Strings.revision)
            Component.onCompleted: { manage.onDown = section.toPoster; manage.onUp = () => { if (!section.tab.focusNode(section.tab.sentShown ? section.byMeHalf : section.withMeHalf)) section.toChip() } }
            onTriggered: section.tab.openShareManager()
        }
    }
    VodFocusNode { tab: section.tab; label: section.withMeHalf; target: toggle.firstHalf }
    VodFocusNode { tab: section.tab; label: section.byMeHalf; target: toggle.secondHalf }
    VodFocusNode { tab: section.tab; label: section.tab.label("ManageShares"); target: manage.visible ? manage.focusNode : null }

    VodSectionGrid {
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        focus: true
        tab: section.tab
        leaveTopTo: section.tab.sentShown && !section.tab.series ? section.tab.label("ManageShares") : ""
    }
}
